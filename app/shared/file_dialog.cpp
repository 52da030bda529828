#include "app/shared/file_dialog.h"

#include <QFileDialog>

#include "app/shared/name_only_icon_provider.h"

namespace kalorvis {

void prepareFileDialog(QFileDialog& dialog) {
    // Shared by every dialog and alive until the program ends, so it outlives
    // each dialog it serves.
    static NameOnlyIconProvider iconProvider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&iconProvider);
    dialog.setSizeGripEnabled(true);
}

}  // namespace kalorvis
