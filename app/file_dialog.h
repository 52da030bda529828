#pragma once

class QFileDialog;

namespace kalorvis {

// The one place every file dialog of the program is prepared, whatever it
// opens or saves: Qt's own dialog on every desktop, resizable, listing a
// folder from names and kinds alone (NameOnlyIconProvider), so that a file
// that blocks on reading (/proc/kmsg for root) cannot freeze the program.
// Call it before anything else is set on the dialog.
void prepareFileDialog(QFileDialog& dialog);

}  // namespace kalorvis
