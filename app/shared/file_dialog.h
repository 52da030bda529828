#pragma once

class QFileDialog;

namespace kalorvis {

// The one place every file dialog of the program is prepared, whatever it
// opens or saves: Qt's own dialog on every desktop, resizable, listing a
// folder from names and kinds alone (NameOnlyIconProvider), so that a file
// that blocks on reading (/proc/kmsg for root) cannot freeze the program.
// Call it before anything else is set on the dialog.
//
// It also gives every dialog the same look: Qt's own Polish texts ("Szukaj
// w:", "Pliki rodzaju:", "Zachowaj", "Otwórz", "Anuluj"), which the report
// dialogs have always shown: set no labels of your own on a dialog. A new
// dialog gets a row in tests/qt/file_dialogs_test.cpp.
void prepareFileDialog(QFileDialog& dialog);

}  // namespace kalorvis
