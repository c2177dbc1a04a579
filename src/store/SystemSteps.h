// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "FaultSeam.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>

// The system calls of the record layer, each one step through the fault seam: the hook
// is asked first, the watcher told after. Each returns 0 (or a count), or -1 with the
// errno in err, saved at once before any other call. Only the record layer uses these.
namespace SystemSteps {

using RecordFaults::TStep;

int Open(TStep step, const std::string &path, int flags, int &err);
// The descriptor is let go even when the step "fails", as close(2) does on Linux.
int Close(TStep step, const std::string &path, int fd, int &err);
int Sync(TStep step, const std::string &path, int fd, int &err);
int Stat(const std::string &path, int fd, struct stat &st, int &err);
int Chmod(const std::string &path, int fd, mode_t mode, int &err);
int Truncate(const std::string &path, int fd, std::int64_t size, int &err);
// Best effort: reports nothing.
void Truncate(const std::string &path, int fd, std::int64_t size);
int Unlink(const std::string &path, int &err);
int Rename(const std::string &path, const std::string &newPath, int &err);

// Reads up to n bytes at off. Stops early at the end of the file, or once at least
// `enough` bytes are in (a regular file gives all it has in one call). Returns the
// number of bytes read, or -1.
long ReadAt(const std::string &path, int fd, unsigned char *buf, std::size_t n, std::int64_t off,
            std::size_t enough, int &err);
// Writes all n bytes at off. Returns 0, or -1 with err (0 when the system wrote nothing
// without saying why) and the number of bytes that went out in done.
int WriteAt(const std::string &path, int fd, const unsigned char *buf, std::size_t n,
            std::int64_t off, std::size_t &done, int &err);

} // namespace SystemSteps
