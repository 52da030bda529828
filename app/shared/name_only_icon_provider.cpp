#include "app/shared/name_only_icon_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeDatabase>

namespace kalorvis {

namespace {

// The type a name alone gives (by its extension), never the content.
QMimeType typeByName(const QFileInfo& info) {
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
    return types.isEmpty() ? QMimeType() : types.first();
}

bool isRootFolder(const QFileInfo& info) {
    return info.isDir() && QDir(info.absoluteFilePath()).isRoot();
}

// Qt's own texts for these, so that its translations apply (Qt's Polish
// catalogue holds them under the file dialog's name).
QString translated(const char* text) {
    return QCoreApplication::translate("QFileDialog", text);
}

}  // namespace

NameOnlyIconProvider::NameOnlyIconProvider() {
    // A folder's own icon would be read from a file inside it.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (isRootFolder(info)) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    if (info.isFile()) {
        const QMimeType type = typeByName(info);
        if (type.isValid()) {
            const QIcon themed = QIcon::fromTheme(type.iconName());
            if (!themed.isNull()) return themed;
        }
    }
    return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (isRootFolder(info)) return translated("Drive");
    if (info.isDir()) return translated("Folder");
    if (info.isSymLink() && !info.exists()) return translated("Shortcut");
    if (info.isFile()) {
        const QMimeType type = typeByName(info);
        if (type.isValid()) return type.comment().isEmpty() ? type.name() : type.comment();
        if (!info.suffix().isEmpty()) return translated("%1 File").arg(info.suffix());
        return translated("File");
    }
    return translated("Unknown");
}

}  // namespace kalorvis
