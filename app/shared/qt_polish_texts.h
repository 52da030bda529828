#pragma once

class QCoreApplication;
class QTranslator;

namespace kalorvis {

// Puts Qt's own texts into Polish, as the rest of the program is: the file
// dialogs ("Szukaj w:", "Anuluj"), the report pane's context menu and the
// buttons of the message boxes, the print dialog. The translations are Qt's,
// from its translations folder (Debian's qt6-translations-l10n), with the
// few texts of Qt 6 they lack (the print dialog's "Pages"). Returns the
// translator, owned by app, or nullptr (Qt's English texts stay) when they
// are not installed.
QTranslator* installQtPolishTexts(QCoreApplication& app);

}  // namespace kalorvis
