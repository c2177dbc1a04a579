// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <system_error>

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

QString ProgramFolder(const char *argv0) {
    // Read through Qt's own file code, which start-up runs anyway: the standard library's
    // file system code would be paged in for this one call.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!self.isEmpty()) {
        return QFileInfo(self).path();
    }
    std::error_code error;
    // Without /proc, the path the program was started by, when it is one (the launcher
    // starts the game by its whole path).
    if (argv0 && std::strchr(argv0, '/')) {
        const std::filesystem::path started = std::filesystem::absolute(argv0, error);
        if (!error) {
            return QString::fromStdString(started.parent_path().string());
        }
    }
    return QString();
}

} // namespace DataFiles
