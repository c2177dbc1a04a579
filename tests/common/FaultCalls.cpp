// Quintaro - a dice game. MIT licence, see LICENSE.
#include "FaultCalls.h"

#include "SystemCalls.h"

#include <cerrno>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace RecordFaults {
namespace {

THook Hook;
TWatcher Watcher;

// What the stand-ins know of each open descriptor: the name it was opened by, whether it
// is a directory, and the errno a partial write owes its next call.
struct TOpenFile {
    std::string Path;
    bool Directory = false;
    int OwedErrno = 0;
};
std::unordered_map<int, TOpenFile> OpenFiles;

const SystemCalls::TTable &Real() {
    return SystemCalls::Defaults();
}

TFault Ask(TStep step, const std::string &path) {
    return Hook ? Hook(step, path) : TFault{};
}

void Tell(const TStepDone &done) {
    if (Watcher)
        Watcher(done);
}

void Tell(TStep step, const std::string &path) {
    TStepDone done;
    done.Step = step;
    done.Path = path;
    Tell(done);
}

TOpenFile &FileOf(int fd) {
    return OpenFiles[fd];
}

int Fail(int err) {
    errno = err;
    return -1;
}

int FaultyOpen(const char *path, int flags, mode_t mode) {
    const bool directory = (flags & O_DIRECTORY) != 0;
    const std::string name(path);
    const TFault fault = Ask(directory ? TStep::OpenDir : TStep::Open, name);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    const int fd = Real().Open(path, flags, mode);
    if (fd < 0)
        return fd;
    OpenFiles[fd] = TOpenFile{name, directory, 0};
    TStepDone done;
    done.Step = directory ? TStep::OpenDir : TStep::Open;
    done.Path = name;
    done.Creates = (flags & O_CREAT) != 0;
    done.Truncates = (flags & O_TRUNC) != 0;
    Tell(done);
    return fd;
}

int FaultyClose(int fd) {
    const TOpenFile file = FileOf(fd);
    OpenFiles.erase(fd);
    const TStep step = file.Directory ? TStep::CloseDir : TStep::Close;
    const TFault fault = Ask(step, file.Path);
    // The descriptor goes whatever the step reports, as close(2) does on Linux.
    const int r = Real().Close(fd);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    if (r == 0)
        Tell(step, file.Path);
    return r;
}

int FaultyFsync(int fd) {
    const TOpenFile &file = FileOf(fd);
    const TStep step = file.Directory ? TStep::SyncDir : TStep::Sync;
    const TFault fault = Ask(step, file.Path);
    if (fault.Skip)
        return 0;
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    const int r = Real().Fsync(fd);
    if (r == 0)
        Tell(step, file.Path);
    return r;
}

int FaultyFstat(int fd, struct stat *st) {
    const TFault fault = Ask(TStep::Stat, FileOf(fd).Path);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    return Real().Fstat(fd, st);
}

int FaultyFchmod(int fd, mode_t mode) {
    const std::string &path = FileOf(fd).Path;
    const TFault fault = Ask(TStep::Chmod, path);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    if (fault.Skip)
        return 0;
    const int r = Real().Fchmod(fd, mode);
    if (r == 0)
        Tell(TStep::Chmod, path);
    return r;
}

int FaultyFtruncate(int fd, off_t length) {
    const std::string &path = FileOf(fd).Path;
    const TFault fault = Ask(TStep::Truncate, path);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    const int r = Real().Ftruncate(fd, length);
    if (r == 0) {
        TStepDone done;
        done.Step = TStep::Truncate;
        done.Path = path;
        done.Offset = length;
        Tell(done);
    }
    return r;
}

int FaultyUnlink(const char *path) {
    const std::string name(path);
    const TFault fault = Ask(TStep::Unlink, name);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    const int r = Real().Unlink(path);
    if (r == 0)
        Tell(TStep::Unlink, name);
    return r;
}

int FaultyRename(const char *from, const char *to) {
    const std::string name(from);
    const std::string newName(to);
    const TFault fault = Ask(TStep::Rename, name);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    const int r = Real().Rename(from, to);
    if (r == 0) {
        TStepDone done;
        done.Step = TStep::Rename;
        done.Path = name;
        done.NewPath = newName;
        Tell(done);
    }
    return r;
}

// A partial fault on a read fails it, the bytes it moved being of no use to a read that
// fails; on a write, half the bytes go out and the next call of the same write owes the
// errno, so the layer's own loop over short writes meets the failure as it would on a
// disk that fills up.
ssize_t FaultyPread(int fd, void *buf, std::size_t count, off_t offset) {
    const TFault fault = Ask(TStep::Read, FileOf(fd).Path);
    if (fault.Errno != 0)
        return Fail(fault.Errno);
    return Real().Pread(fd, buf, count, offset);
}

ssize_t FaultyPwrite(int fd, const void *buf, std::size_t count, off_t offset) {
    TOpenFile &file = FileOf(fd);
    if (file.OwedErrno != 0) {
        const int err = file.OwedErrno;
        file.OwedErrno = 0;
        return Fail(err);
    }
    const TFault fault = Ask(TStep::Write, file.Path);
    std::size_t ask = count;
    if (fault.Errno != 0) {
        if (!fault.Partial || ask / 2 == 0)
            return Fail(fault.Errno);
        ask /= 2;
    }
    const ssize_t r = Real().Pwrite(fd, buf, ask, offset);
    if (r > 0) {
        TStepDone done;
        done.Step = TStep::Write;
        done.Path = file.Path;
        done.Offset = offset;
        done.Bytes = std::string_view(static_cast<const char *>(buf), std::size_t(r));
        Tell(done);
        if (fault.Errno != 0)
            file.OwedErrno = fault.Errno;
    }
    return r;
}

// The stand-ins go into the table before main, so that every descriptor the layer
// opens is known by its name, whenever a hook or a watcher comes; without either they
// only pass each call on.
[[maybe_unused]] const bool Installed = [] {
    SystemCalls::Calls() =
        SystemCalls::TTable{FaultyOpen,      FaultyClose,  FaultyFsync,  FaultyFstat, FaultyFchmod,
                            FaultyFtruncate, FaultyUnlink, FaultyRename, FaultyPread, FaultyPwrite};
    return true;
}();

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
    return "?";
}

THook SetHook(THook hook) {
    THook previous = std::move(Hook);
    Hook = std::move(hook);
    return previous;
}

TWatcher SetWatcher(TWatcher watcher) {
    TWatcher previous = std::move(Watcher);
    Watcher = std::move(watcher);
    return previous;
}

} // namespace RecordFaults
