// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/stat.h>
#include <sys/types.h>

// The system calls of the record layer. The layer reaches every call through one table
// of function pointers whose entries start as the real calls, so that a test can put a
// stand-in in an entry (to fail a call, to watch what reached the disk) while the
// program itself carries no such logic. On top of the table, the layer's own rules for
// each call: a call broken off by a signal is made again, a short transfer goes on
// where it stopped, and a descriptor is let go even when close reports a failure.
namespace SystemCalls {

struct TTable {
    int (*Open)(const char *path, int flags, mode_t mode);
    int (*Close)(int fd);
    int (*Fsync)(int fd);
    int (*Fstat)(int fd, struct stat *st);
    int (*Fchmod)(int fd, mode_t mode);
    int (*Ftruncate)(int fd, off_t length);
    int (*Unlink)(const char *path);
    int (*Rename)(const char *from, const char *to);
    ssize_t (*Pread)(int fd, void *buf, std::size_t count, off_t offset);
    ssize_t (*Pwrite)(int fd, const void *buf, std::size_t count, off_t offset);
};

// The real calls.
const TTable &Defaults();
// The calls the record layer makes; Defaults() until an entry is replaced.
TTable &Calls();

// Each returns 0 (Open: the descriptor; ReadAt: a count), or -1 with the errno in err,
// saved at once before any other call.
int Open(const char *path, int flags, int &err);
int Close(int fd, int &err);
int Sync(int fd, int &err);
int Stat(int fd, struct stat &st, int &err);
int Chmod(int fd, mode_t mode, int &err);
int Truncate(int fd, std::int64_t size, int &err);
// Best effort: reports nothing.
void Truncate(int fd, std::int64_t size);
int Unlink(const char *path, int &err);
int Rename(const char *path, const char *newPath, int &err);

// Reads up to n bytes at off. Stops early at the end of the file, or once at least
// `enough` bytes are in (a regular file gives all it has in one call). Returns the
// number of bytes read, or -1.
long ReadAt(int fd, unsigned char *buf, std::size_t n, std::int64_t off, std::size_t enough,
            int &err);
// Writes all n bytes at off. Returns 0, or -1 with err (0 when the system wrote nothing
// without saying why) and the number of bytes that went out in done.
int WriteAt(int fd, const unsigned char *buf, std::size_t n, std::int64_t off, std::size_t &done,
            int &err);

} // namespace SystemCalls
