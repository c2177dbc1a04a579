// Quintaro - a dice game. MIT licence, see LICENSE.
// The record layer's own rules on top of each system call, the same on every system:
// a call broken off by a signal is made again, a short transfer goes on where it stopped,
// and a descriptor is let go even when close reports a failure. Every call goes through
// the table, which starts as the system's real calls (Defaults, in the system's own unit).
#include "SystemCalls.h"

#include <cerrno>

#include <fcntl.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0 // a system that hands no descriptor to the programs it starts
#endif

namespace SystemCalls {

// Made at its first use, so that it holds the real calls before anything, a test's
// stand-ins among them, is put in it.
TTable &Calls() {
    static TTable current = Defaults();
    return current;
}

int Open(const char *path, int flags, int &err) {
    int fd;
    do {
        fd = Calls().Open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        err = errno;
    return fd;
}

int Close(int fd, int &err) {
    // Linux lets the descriptor go whatever close reports, EINTR included, so it is
    // never closed twice; EINTR is no failure of the file's data.
    if (Calls().Close(fd) < 0 && errno != EINTR) {
        err = errno;
        return -1;
    }
    return 0;
}

int Sync(int fd, int &err) {
    // A failed flush is never retried: the kernel may have dropped the dirty pages, so a
    // second fsync that succeeds would claim data durable that is gone.
    if (Calls().Fsync(fd) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Stat(int fd, struct stat &st, int &err) {
    if (Calls().Fstat(fd, &st) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Chmod(int fd, mode_t mode, int &err) {
    if (Calls().Fchmod(fd, mode) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Truncate(int fd, std::int64_t size, int &err) {
    int r;
    while ((r = Calls().Ftruncate(fd, static_cast<off_t>(size))) < 0 && errno == EINTR) {
    }
    if (r < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

void Truncate(int fd, std::int64_t size) {
    int err = 0;
    Truncate(fd, size, err);
}

int Unlink(const char *path, int &err) {
    if (Calls().Unlink(path) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Rename(const char *path, const char *newPath, int &err) {
    if (Calls().Rename(path, newPath) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

long ReadAt(int fd, unsigned char *buf, std::size_t n, std::int64_t off, std::size_t enough,
            int &err) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r =
            Calls().Pread(fd, buf + got, n - got, static_cast<off_t>(off + std::int64_t(got)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return -1;
        }
        got += static_cast<std::size_t>(r);
        if (r == 0 || got >= enough)
            break;
    }
    return static_cast<long>(got);
}

int WriteAt(int fd, const unsigned char *buf, std::size_t n, std::int64_t off, std::size_t &done,
            int &err) {
    done = 0;
    while (done < n) {
        const ssize_t r =
            Calls().Pwrite(fd, buf + done, n - done, static_cast<off_t>(off + std::int64_t(done)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return -1;
        }
        if (r == 0) {
            err = 0;
            return -1;
        }
        done += static_cast<std::size_t>(r);
    }
    return 0;
}

} // namespace SystemCalls
