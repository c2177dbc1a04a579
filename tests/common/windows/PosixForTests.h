// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <direct.h>
#include <sys/stat.h>

// The few POSIX calls the tests make that Windows' C library lacks, with the meaning
// they have there. Included before every test source of the Windows build.

// Windows has no symbolic links that the tests make: a file's status is its own.
inline int lstat(const char *path, struct stat *st) {
    return stat(path, st);
}

// Windows has no user whom the read-only attribute lets write: every user is as an
// ordinary one on POSIX systems.
inline unsigned geteuid() {
    return 1000;
}

// Windows keeps no permission bits for a folder.
inline int mkdir(const char *path, unsigned) {
    return _mkdir(path);
}
