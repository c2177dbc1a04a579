// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The program on Windows. It is a GUI program, with no console, so --help and --version
// answer in a message box. The game keeps its roster in a folder of the player's own,
// %APPDATA%\Quintaro, made at the first start, and reads the shipped pictures and sounds
// from beside quintaro.exe unless that folder holds a file of the same name.
#include "Application.h"
#include "DataFiles.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <string>

#include <shlobj.h>
#include <windows.h>

namespace {

const wchar_t kCaption[] = L"Quintaro";

void Box(const std::wstring &text, UINT icon) {
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | icon | MB_SETFOREGROUND);
}

// Windows' own words for an error.
std::wstring SystemText(DWORD error) {
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring reason = n > 0 ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    if (text) {
        LocalFree(text);
    }
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    return reason;
}

// The player's application data folder: %APPDATA%, else the one Windows keeps for the
// user. Empty when neither names one.
std::wstring ApplicationData() {
    std::wstring value(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", value.data(), DWORD(value.size()));
    if (n > 0 && n < value.size()) {
        value.resize(n);
        return value;
    }
    wchar_t *known = nullptr;
    std::wstring found;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &known) == S_OK) {
        found = known;
    }
    CoTaskMemFree(known);
    return found;
}

// Makes the data folder when it is missing and enters it. On a failure, the folder and
// the reason are in `folder` and `reason`.
bool EnterDataFolder(std::wstring &folder, std::wstring &reason) {
    const std::wstring base = ApplicationData();
    if (base.empty()) {
        folder = L"%APPDATA%\\Quintaro";
        reason = L"APPDATA is not set";
        return false;
    }
    folder = base + L"\\Quintaro";
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
        reason = SystemText(DWORD(made));
        return false;
    }
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        reason = SystemText(GetLastError());
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        reason = SystemText(ERROR_DIRECTORY) + L": a file of that name is in its place";
        return false;
    }
    if (!SetCurrentDirectoryW(folder.c_str())) {
        reason = SystemText(GetLastError());
        return false;
    }
    return true;
}

// The folder of quintaro.exe.
QString ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0 || n >= path.size()) {
        return QString();
    }
    path.resize(n);
    return QDir::fromNativeSeparators(QString::fromStdWString(path))
        .section(QLatin1Char('/'), 0, -2);
}

// The fonts shipped in the folder "fonts" beside quintaro.exe, made this program's own
// before the toolkit looks for fonts: the windows are laid out for DejaVu Sans, which
// Windows does not have.
void AddShippedFonts(const QString &programFolder) {
    const std::wstring folder =
        QDir::toNativeSeparators(programFolder).toStdWString() + L"\\fonts\\";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"*.ttf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        AddFontResourceExW((folder + found.cFileName).c_str(), FR_PRIVATE, nullptr);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring Usage() {
    return L"Usage: quintaro [--help | --version]\n"
           L"A dice game for players who share one computer.\n"
           L"\n"
           L"The game keeps its roster of players and high scores, PlayRec.inf, in the "
           L"folder %APPDATA%\\Quintaro, which it makes at its first start. It reads its "
           L"pictures and sounds from that folder when they are there, and otherwise from "
           L"the folder of quintaro.exe. A second start brings the running game to the "
           L"front.\n"
           L"\n"
           L"  -h, --help     show this help and end\n"
           L"      --version  show the version and end\n";
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Box(Usage(), MB_ICONINFORMATION);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            Box(L"quintaro " + QString::fromLatin1(QUINTARO_VERSION).toStdWString(),
                MB_ICONINFORMATION);
            return 0;
        }
    }
    std::wstring folder;
    std::wstring reason;
    if (!EnterDataFolder(folder, reason)) {
        const std::wstring text =
            L"Quintaro cannot prepare the folder it plays in, so the game cannot start.\n\n"
            L"Folder: " +
            folder + L"\nReason: " + reason;
        std::fprintf(stderr, "quintaro: %s\n",
                     QString::fromStdWString(text).toLocal8Bit().constData());
        Box(text, MB_ICONERROR);
        return 1;
    }
    const QString here = ProgramFolder();
    if (!here.isEmpty()) {
        DataFiles::SetShippedFolders({here});
        AddShippedFonts(here);
    }
    return RunQuintaro(argc, argv);
}
