// Quintaro - a dice game. MIT licence, see LICENSE.
// The sound module's loader on Windows: LoadLibraryExW and GetProcAddress.
#include "ModuleFiles.h"

#include <QDir>

#include <windows.h>

namespace ModuleFiles {
namespace {

// Windows' own words for the loader's last error.
QString LoaderError() {
    const DWORD error = GetLastError();
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString why = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed()
                        : QStringLiteral("error %1").arg(error);
    if (text) {
        LocalFree(text);
    }
    while (why.endsWith(QLatin1Char('.'))) {
        why.chop(1);
    }
    return why;
}

} // namespace

// The module by its exact path; the libraries it needs come from its own folder and from
// Windows' (never the current folder).
THandle Open(const QString &path, QString *why) {
    const HMODULE handle = LoadLibraryExW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), nullptr,
        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!handle) {
        *why = LoaderError();
    }
    return reinterpret_cast<THandle>(handle);
}

QFunctionPointer Entry(THandle module, const char *name, QString *why) {
    const auto entry =
        reinterpret_cast<QFunctionPointer>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
    if (!entry) {
        *why = LoaderError();
    }
    return entry;
}

} // namespace ModuleFiles
