#pragma once

#include <QFileIconProvider>

namespace kalorvis {

// Icons and type names for the file dialogs' lists, told from a file's kind
// and name alone. Qt's own provider guesses a file's type from its first
// bytes, and it does so on the thread that lists the folder: a file whose
// read never returns (/proc/kmsg for root, a file held under a lease, a
// stalled network share) would freeze the whole program. This one never
// opens a file.
class NameOnlyIconProvider final : public QFileIconProvider {
  public:
    NameOnlyIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

}  // namespace kalorvis
