// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

QStringList Shipped;

} // namespace

namespace DataFiles {

void SetShippedFolders(const QStringList &folders) {
    Shipped = folders;
}

QString Path(const QString &name) {
    if (QFileInfo::exists(name)) {
        return name;
    }
    for (const QString &folder : Shipped) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) {
            return QDir::cleanPath(path);
        }
    }
    return name;
}

} // namespace DataFiles
