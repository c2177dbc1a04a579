// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <string>

#include <windows.h>

namespace RosterCase {

// Whether the read-only attribute keeps this user from writing `path` (a file that has
// it): under wine run by root, it does not.
inline bool ReadOnlyStopsWriting(const std::wstring &path) {
    const HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(probe);
    return false;
}

// The file's read-only attribute: Windows then refuses to open it for writing, to
// replace it and to delete it. False when it cannot be set, or does not stop this user.
inline bool SetImmutable(const char *path, bool on) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    if (n <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), n);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD without = attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    DWORD wanted = on ? attributes | FILE_ATTRIBUTE_READONLY : without;
    if (wanted == 0)
        wanted = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(wide.c_str(), wanted))
        return false;
    if (on && !ReadOnlyStopsWriting(wide)) {
        SetFileAttributesW(wide.c_str(), without == 0 ? DWORD(FILE_ATTRIBUTE_NORMAL) : without);
        return false;
    }
    return true;
}

} // namespace RosterCase
