// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <direct.h>
#include <sys/stat.h>
#include <windows.h>

// The few POSIX calls the tests make that Windows' C library lacks, with the meaning
// they have there. Included before every test source of the Windows build.

// Windows has no symbolic links that the tests make: a file's status is its own.
inline int lstat(const char *path, struct stat *st) {
    return stat(path, st);
}

// 0 (root) when a file's read-only attribute does not keep this user from writing it, as
// under wine run by root; else an ordinary user's id. Found once, on a file of its own.
inline unsigned geteuid() {
    static const unsigned id = [] {
        wchar_t folder[MAX_PATH + 1];
        wchar_t file[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, folder) == 0 ||
            GetTempFileNameW(folder, L"qro", 0, file) == 0)
            return 1000u;
        SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY);
        const HANDLE probe = CreateFileW(file, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool writes = probe != INVALID_HANDLE_VALUE;
        if (writes)
            CloseHandle(probe);
        SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(file);
        return writes ? 0u : 1000u;
    }();
    return id;
}

// Windows keeps no permission bits for a folder.
inline int mkdir(const char *path, unsigned) {
    return _mkdir(path);
}
