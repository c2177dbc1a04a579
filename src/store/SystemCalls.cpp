// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SystemCalls.h"

#include <cerrno>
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

TTable Current = kRealCalls;

} // namespace

const TTable &Defaults() {
    return kRealCalls;
}

TTable &Calls() {
    return Current;
}

int Open(const char *path, int flags, int &err) {
    int fd;
    do {
        fd = Current.Open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        err = errno;
    return fd;
}

int Close(int fd, int &err) {
    // Linux lets the descriptor go whatever close reports, EINTR included, so it is
    // never closed twice; EINTR is no failure of the file's data.
    if (Current.Close(fd) < 0 && errno != EINTR) {
        err = errno;
        return -1;
    }
    return 0;
}

int Sync(int fd, int &err) {
    // A failed flush is never retried: the kernel may have dropped the dirty pages, so a
    // second fsync that succeeds would claim data durable that is gone.
    if (Current.Fsync(fd) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Stat(int fd, struct stat &st, int &err) {
    if (Current.Fstat(fd, &st) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Chmod(int fd, mode_t mode, int &err) {
    if (Current.Fchmod(fd, mode) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Truncate(int fd, std::int64_t size, int &err) {
    int r;
    while ((r = Current.Ftruncate(fd, static_cast<off_t>(size))) < 0 && errno == EINTR) {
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
    if (Current.Unlink(path) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Rename(const char *path, const char *newPath, int &err) {
    if (Current.Rename(path, newPath) < 0) {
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
            Current.Pread(fd, buf + got, n - got, static_cast<off_t>(off + std::int64_t(got)));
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
            Current.Pwrite(fd, buf + done, n - done, static_cast<off_t>(off + std::int64_t(done)));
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
