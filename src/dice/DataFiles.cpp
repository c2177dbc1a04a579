// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFiles.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <iterator>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Searched in order by Path, so the first folder that holds a name wins. Empty until
// SetShippedFolders replaces it.
QStringList Shipped;

} // namespace

namespace DataFiles {

void SetShippedFolders(const QStringList &folders) {
    Shipped = folders;
}

QString Path(const QString &name) {
    // A relative name is looked up in the current folder first, so a file there takes the place of
    // the shipped one.
    if (QFileInfo::exists(name)) {
        return name;
    }
    for (const QString &folder : Shipped) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) {
            return QDir::cleanPath(path);
        }
    }
    // Found nowhere: the name goes back unchanged, not empty.
    return name;
}

QString ProgramFolder() {
#ifdef Q_OS_WIN
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    // A length equal to the buffer's size means the path was cut.
    if (length == 0 || length >= std::size(buffer)) {
        return QString();
    }
    return QFileInfo(QString::fromWCharArray(buffer, int(length))).absolutePath();
#else
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable /proc the result is empty; argv0 and PATH are not tried here.
    return error ? QString() : QString::fromStdString(self.parent_path().string());
#endif
}

} // namespace DataFiles
