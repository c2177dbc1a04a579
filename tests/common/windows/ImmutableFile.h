// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <string>

#include <windows.h>

namespace RosterCase {

// The file's read-only attribute: Windows then refuses to open it for writing, to
// replace it and to delete it, whoever asks. False when it cannot be set.
inline bool SetImmutable(const char *path, bool on) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    if (n <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), n);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD wanted =
        on ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (wanted == 0)
        wanted = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesW(wide.c_str(), wanted) != 0;
}

} // namespace RosterCase
