// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFiles.h"

#include <QDir>
#include <QFileInfo>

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

QString ProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(self.parent_path().string());
}

} // namespace DataFiles
