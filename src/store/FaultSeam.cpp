// Quintaro - a dice game. MIT licence, see LICENSE.
#include "FaultSeam.h"
#include "SystemSteps.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace RecordFaults {
namespace {

// Runs each file system step of the record layer through a seam that can make it fail and report
// it. A step first asks the installed hook for a fault, then makes the system call unless the
// fault forbids it, and tells the installed watcher only after success; stat and reads are never
// told. Failures return -1 and put an errno in err, which success leaves untouched. Hook, watcher
// and buffer size are single program-wide values without a lock, so they must not be changed while
// another thread is in a step.
THook &CurrentHook() {
    static THook hook;
    return hook;
}

TWatcher &CurrentWatcher() {
    static TWatcher watcher;
    return watcher;
}

std::size_t BufferSize = 1820;

} // namespace

const char *StepName(TStep step) {
    switch (step) {
    case TStep::Open:
        return "open";
    case TStep::Stat:
        return "fstat";
    case TStep::Read:
        return "pread";
    case TStep::Write:
        return "pwrite";
    case TStep::Sync:
        return "fsync";
    case TStep::Chmod:
        return "fchmod";
    case TStep::Truncate:
        return "ftruncate";
    case TStep::Close:
        return "close";
    case TStep::Unlink:
        return "unlink";
    case TStep::Rename:
        return "rename";
    case TStep::OpenDir:
        return "open directory";
    case TStep::SyncDir:
        return "fsync directory";
    case TStep::CloseDir:
        return "close directory";
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can warn when a new step has no name here.
    return "?";
}

// The previous hook goes back to the caller, who can install it again to end a temporary
// replacement. An empty hook turns faults off.
THook SetHook(THook hook) {
    THook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

TWatcher SetWatcher(TWatcher watcher) {
    TWatcher previous = std::move(CurrentWatcher());
    CurrentWatcher() = std::move(watcher);
    return previous;
}

void SetBufferRecords(std::size_t records) {
    // At least one record, so a request for 0 gives a buffer of 1.
    BufferSize = std::max<std::size_t>(records, 1);
}

std::size_t BufferRecords() {
    return BufferSize;
}

} // namespace RecordFaults

namespace SystemSteps {
namespace {

using RecordFaults::TFault;
using RecordFaults::TStepDone;

// With no hook installed the answer is a default fault, and the step goes ahead as usual.
TFault Ask(TStep step, const std::string &path) {
    const RecordFaults::THook &hook = RecordFaults::CurrentHook();
    return hook ? hook(step, path) : TFault{};
}

void Tell(const TStepDone &done) {
    const RecordFaults::TWatcher &watcher = RecordFaults::CurrentWatcher();
    if (watcher)
        watcher(done);
}

void Tell(TStep step, const std::string &path) {
    TStepDone done;
    done.Step = step;
    done.Path = path;
    Tell(done);
}

// The seam's part in one pread or pwrite, call(ask), of the `left` bytes still to go. The
// seam is asked before every call: a fault fails at once, a partial fault (with more
// than one byte left) halves the request and leaves its errno in faultAfter, to fail
// with once the bytes that did go through are counted. A call broken off by a signal
// is made again, after a fresh question to the seam. Returns what the call returned, or
// -1 with err.
template <typename TCall>
ssize_t Transfer(TStep step, const std::string &path, std::size_t left, TCall call, int &faultAfter,
                 int &err) {
    for (;;) {
        const TFault fault = Ask(step, path);
        // Reset on every turn: a halved request broken off by a signal starts again from the full
        // count, and the new answer alone decides whether it is halved.
        std::size_t ask = left;
        if (fault.Errno != 0) {
            // One byte can't be halved, and a request for 0 bytes would look like end of file, so
            // a partial fault on it fails outright.
            if (!fault.Partial || ask / 2 == 0) {
                err = fault.Errno;
                return -1;
            }
            ask /= 2;
        }
        const ssize_t r = call(ask);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return -1;
        }
        // 0 for a call without a fault, so the caller goes on with its loop.
        faultAfter = fault.Errno;
        return r;
    }
}

} // namespace

int Open(TStep step, const std::string &path, int flags, int &err) {
    const TFault fault = Ask(step, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    int fd;
    do {
        // The mode counts only when flags has O_CREAT, and the process's umask narrows it.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    TStepDone done;
    done.Step = step;
    done.Path = path;
    // Taken from the flags, so it says that the open may create the file, not that the file was
    // missing before.
    done.Creates = (flags & O_CREAT) != 0;
    done.Truncates = (flags & O_TRUNC) != 0;
    Tell(done);
    return fd;
}

int Close(TStep step, const std::string &path, int fd, int &err) {
    const TFault fault = Ask(step, path);
    // Closed even when a fault is to be reported, so an injected failure leaks no descriptor. The
    // fault's errno then wins over the call's own.
    const int r = ::close(fd);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    // Linux has released the descriptor even when close is interrupted. Calling it again could
    // close one that another thread has just been given, so EINTR counts as success.
    if (r < 0 && errno != EINTR) {
        err = errno;
        return -1;
    }
    Tell(step, path);
    return 0;
}

int Sync(TStep step, const std::string &path, int fd, int &err) {
    const TFault fault = Ask(step, path);
    // A skipped sync looks like success to the caller, but the watcher hears nothing and can tell
    // that no sync took place. Skip is looked at before Errno here, so it wins when both are set.
    if (fault.Skip)
        return 0;
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    if (::fsync(fd) < 0) {
        err = errno;
        return -1;
    }
    Tell(step, path);
    return 0;
}

int Stat(const std::string &path, int fd, struct stat &st, int &err) {
    const TFault fault = Ask(TStep::Stat, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    if (::fstat(fd, &st) < 0) {
        err = errno;
        return -1;
    }
    return 0;
}

int Chmod(const std::string &path, int fd, mode_t mode, int &err) {
    const TFault fault = Ask(TStep::Chmod, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    // Looked at after Errno, unlike in Sync: a fault with both set fails.
    if (fault.Skip)
        return 0;
    if (::fchmod(fd, mode) < 0) {
        err = errno;
        return -1;
    }
    Tell(TStep::Chmod, path);
    return 0;
}

int Truncate(const std::string &path, int fd, std::int64_t size, int &err) {
    const TFault fault = Ask(TStep::Truncate, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    int r;
    while ((r = ::ftruncate(fd, static_cast<off_t>(size))) < 0 && errno == EINTR) {
    }
    if (r < 0) {
        err = errno;
        return -1;
    }
    TStepDone done;
    done.Step = TStep::Truncate;
    done.Path = path;
    // For a truncation Offset carries the new length of the file.
    done.Offset = size;
    Tell(done);
    return 0;
}

// For callers that have no use for a failure: the error is dropped, and the file may still have
// its old length.
void Truncate(const std::string &path, int fd, std::int64_t size) {
    int err = 0;
    Truncate(path, fd, size, err);
}

int Unlink(const std::string &path, int &err) {
    const TFault fault = Ask(TStep::Unlink, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    if (::unlink(path.c_str()) < 0) {
        err = errno;
        return -1;
    }
    Tell(TStep::Unlink, path);
    return 0;
}

// The hook is asked about the old path only; the watcher gets both.
int Rename(const std::string &path, const std::string &newPath, int &err) {
    const TFault fault = Ask(TStep::Rename, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    if (::rename(path.c_str(), newPath.c_str()) < 0) {
        err = errno;
        return -1;
    }
    TStepDone done;
    done.Step = TStep::Rename;
    done.Path = path;
    done.NewPath = newPath;
    Tell(done);
    return 0;
}

// Returns the bytes read, fewer than n at end of file or once `enough` have arrived. With n 4096
// and enough 128, a first pread of 512 bytes ends the loop and gives 512. A failure gives -1 even
// when earlier calls have already filled part of buf.
long ReadAt(const std::string &path, int fd, unsigned char *buf, std::size_t n, std::int64_t off,
            std::size_t enough, int &err) {
    std::size_t got = 0;
    while (got < n) {
        int faultAfter = 0;
        const ssize_t r = Transfer(
            TStep::Read, path, n - got,
            [&](std::size_t ask) {
                return ::pread(fd, buf + got, ask,
                               static_cast<off_t>(off) + static_cast<off_t>(got));
            },
            faultAfter, err);
        if (r < 0)
            return -1;
        got += static_cast<std::size_t>(r);
        if (faultAfter != 0) {
            err = faultAfter;
            return -1;
        }
        if (r == 0 || got >= enough)
            break;
    }
    return static_cast<long>(got);
}

// done is right on failure too. For 100 bytes at offset 1000, a partial fault on the first call
// asks for 50; if all 50 go through, the watcher is told of 50 bytes at 1000, done becomes 50, and
// the result is -1 with the fault's errno.
int WriteAt(const std::string &path, int fd, const unsigned char *buf, std::size_t n,
            std::int64_t off, std::size_t &done, int &err) {
    done = 0;
    while (done < n) {
        int faultAfter = 0;
        const ssize_t r = Transfer(
            TStep::Write, path, n - done,
            [&](std::size_t ask) {
                return ::pwrite(fd, buf + done, ask,
                                static_cast<off_t>(off) + static_cast<off_t>(done));
            },
            faultAfter, err);
        if (r < 0)
            return -1;
        // A write that takes nothing sets no errno. Err 0 with -1 marks this case, and returning
        // keeps the loop from spinning.
        if (r == 0) {
            err = 0;
            return -1;
        }
        TStepDone written;
        written.Step = TStep::Write;
        written.Path = path;
        // Needs done as it was before this call, so the count is raised only after the watcher has
        // been told.
        written.Offset = off + static_cast<std::int64_t>(done);
        // A view into the caller's buffer, not a copy: a watcher that keeps the bytes for later
        // must copy them.
        written.Bytes =
            std::string_view(reinterpret_cast<const char *>(buf + done), std::size_t(r));
        Tell(written);
        done += static_cast<std::size_t>(r);
        if (faultAfter != 0) {
            err = faultAfter;
            return -1;
        }
    }
    return 0;
}

} // namespace SystemSteps
