// Quintaro - a dice game. MIT licence, see LICENSE.
// The real system calls of a POSIX system, as the record layer's table holds them.
#include "SystemCalls.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace SystemCalls {
namespace {

// open(2) takes its mode as a variadic argument, and the C library may declare any of
// these with attributes of its own: each entry is a plain function of the table's type.
constexpr TTable kRealCalls = {
    [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd) { return ::close(fd); },
    [](int fd) { return ::fsync(fd); },
    [](int fd, struct stat *st) { return ::fstat(fd, st); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](int fd, off_t length) { return ::ftruncate(fd, length); },
    [](const char *path) { return ::unlink(path); },
    [](const char *from, const char *to) { return ::rename(from, to); },
    [](int fd, void *buf, std::size_t count, off_t offset) {
        return ::pread(fd, buf, count, offset);
    },
    [](int fd, const void *buf, std::size_t count, off_t offset) {
        return ::pwrite(fd, buf, count, offset);
    },
};

} // namespace

const TTable &Defaults() {
    return kRealCalls;
}

} // namespace SystemCalls
