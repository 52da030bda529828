#pragma once

class QWidget;

namespace kalorvis {

// Keeps a window of our own within the available area of its screen (the
// desktop's panels left out): a window larger than the area is made smaller,
// one that would stick out is moved in, and one never placed before is
// centred. Called by each resizable secondary window (the chart, the port
// picker, any later one) just before it is shown, and once more right after,
// when the window manager's frame is known. Not for Form1..Form7, whose
// places and sizes are fixed.
void fitWithinScreen(QWidget& window);

}  // namespace kalorvis
