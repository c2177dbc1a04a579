// Quintaro - a dice game. MIT licence, see LICENSE.
#include "RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------
// The record

std::string TPlayerRec::Name() const {
    return std::string(NameChars.data(), NameSize());
}

TPlayerRec TPlayerRec::FromName(const std::string &name) {
    TPlayerRec rec;
    const std::size_t length = std::min(name.size(), kMaxNameLength);
    rec.NameLength = static_cast<std::uint8_t>(length);
    std::memcpy(rec.NameChars.data(), name.data(), length);
    return rec;
}

void EncodePlayerRec(const TPlayerRec &rec, unsigned char *out) {
    out[0] = rec.NameLength;
    std::memcpy(out + 1, rec.NameChars.data(), kMaxNameLength);
    out[31] = rec.Padding;
    std::uint32_t score;
    std::memcpy(&score, &rec.HighScore, sizeof score);
    out[32] = static_cast<unsigned char>(score);
    out[33] = static_cast<unsigned char>(score >> 8);
    out[34] = static_cast<unsigned char>(score >> 16);
    out[35] = static_cast<unsigned char>(score >> 24);
}

TPlayerRec DecodePlayerRec(const unsigned char *in) {
    TPlayerRec rec;
    DecodePlayerRec(in, rec);
    return rec;
}

// ---------------------------------------------------------------------------------------
// Errors

std::string InOutErrorMessage(int code) {
    switch (code) {
    case kIoFileNotFound:
        return "File not found";
    case kIoInvalidFilename:
        return "Invalid filename";
    case kIoTooManyOpenFiles:
        return "Too many open files";
    case kIoAccessDenied:
        return "File access denied";
    case kIoReadBeyondEnd:
        return "Read beyond end of file";
    case kIoDiskFull:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

int IoCodeForErrno(int err) {
    switch (err) {
    case ENOENT:
        return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kIoInvalidFilename;
    case EMFILE:
    case ENFILE:
        return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return kIoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kIoDiskFull;
    default:
        break;
    }
    switch (err) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 100:
    case 101:
    case 103:
    case 106:
        return 1000 + err; // an errno that is a number of the table keeps its own message
    default:
        return err;
    }
}

using RecordDetail::PendingCode;

int IOResult() {
    const int code = PendingCode;
    PendingCode = 0;
    return code;
}

int PendingIOCode() {
    return PendingCode;
}

void SetPendingIOCode(int code) {
    PendingCode = code;
}

void CheckIOResult() {
    const int code = IOResult();
    if (code != 0)
        throw EInOutError(code);
}

// ---------------------------------------------------------------------------------------
// The fault seam and the system steps

namespace RecordFaults {
namespace {

THook &CurrentHook() {
    static THook hook;
    return hook;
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
    return "?";
}

THook SetHook(THook hook) {
    THook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

TFaultPlan::TFaultPlan(long failAt, int err, bool partial)
    : FailAt(failAt), Err(err), Partial(partial) {
    Previous = SetHook([this](TStep step, const std::string &path) {
        ++Steps;
        if (!HasFired && Steps == FailAt) {
            HasFired = true;
            Step = step;
            Path = path;
            TFault fault;
            fault.Errno = Err;
            fault.Partial = Partial;
            return fault;
        }
        return Previous ? Previous(step, path) : TFault{};
    });
}

TFaultPlan::~TFaultPlan() {
    SetHook(std::move(Previous));
}

void SetBufferRecords(std::size_t records) {
    BufferSize = std::max<std::size_t>(records, 1);
}

std::size_t BufferRecords() {
    return BufferSize;
}

} // namespace RecordFaults

namespace {

using RecordFaults::TFault;
using RecordFaults::TStep;

TFault Ask(TStep step, const std::string &path) {
    const RecordFaults::THook &hook = RecordFaults::CurrentHook();
    return hook ? hook(step, path) : TFault{};
}

// Each wrapper makes one system step and returns its result; on a failure it returns
// -1 with the errno in err (saved at once, before any other call).
int StepOpen(TStep step, const std::string &path, int flags, int &err) {
    const TFault fault = Ask(step, path);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        err = errno;
    return fd;
}

int StepClose(TStep step, const std::string &path, int fd, int &err) {
    const TFault fault = Ask(step, path);
    // The descriptor is let go even when the step "fails", as close(2) does on Linux.
    const int r = ::close(fd);
    if (fault.Errno != 0) {
        err = fault.Errno;
        return -1;
    }
    if (r < 0 && errno != EINTR) {
        err = errno;
        return -1;
    }
    return 0;
}

int StepSync(TStep step, const std::string &path, int fd, int &err) {
    const TFault fault = Ask(step, path);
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
    return 0;
}

int StepStat(const std::string &path, int fd, struct stat &st, int &err) {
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

// The seam's part in one pread or pwrite, call(ask), of the `left` bytes still to go. The
// seam is asked before every call: a fault fails at once, a partial fault (with more
// than one byte left) halves the request and leaves its errno in faultAfter, to fail
// with once the bytes that did go through are counted. A call broken off by a signal
// is made again, after a fresh question to the seam. Returns what the call returned, or
// -1 with err.
template <typename TCall>
ssize_t StepTransfer(TStep step, const std::string &path, std::size_t left, TCall call,
                     int &faultAfter, int &err) {
    for (;;) {
        const TFault fault = Ask(step, path);
        std::size_t ask = left;
        if (fault.Errno != 0) {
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
        faultAfter = fault.Errno;
        return r;
    }
}

// Reads up to n bytes at off. Stops early at the end of the file, or once at least
// `enough` bytes are in (a regular file gives all it has in one call). Returns the
// number of bytes read, or -1.
long ReadAt(const std::string &path, int fd, unsigned char *buf, std::size_t n, std::int64_t off,
            std::size_t enough, int &err) {
    std::size_t got = 0;
    while (got < n) {
        int faultAfter = 0;
        const ssize_t r = StepTransfer(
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

// Writes all n bytes at off. Returns 0, or -1 with err (0 when the system wrote
// nothing without saying why) and the number of bytes that went out in done.
int WriteAt(const std::string &path, int fd, const unsigned char *buf, std::size_t n,
            std::int64_t off, std::size_t &done, int &err) {
    done = 0;
    while (done < n) {
        int faultAfter = 0;
        const ssize_t r = StepTransfer(
            TStep::Write, path, n - done,
            [&](std::size_t ask) {
                return ::pwrite(fd, buf + done, ask,
                                static_cast<off_t>(off) + static_cast<off_t>(done));
            },
            faultAfter, err);
        if (r < 0)
            return -1;
        if (r == 0) {
            err = 0;
            return -1;
        }
        done += static_cast<std::size_t>(r);
        if (faultAfter != 0) {
            err = faultAfter;
            return -1;
        }
    }
    return 0;
}

std::size_t BufferBytes() {
    return RecordFaults::BufferRecords() * kRecordSize;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The record file

TRecordFile::~TRecordFile() {
    Drop();
}

bool TRecordFile::Fail(int code) {
    SetPendingIOCode(code);
    return false;
}

void TRecordFile::Finish(TIoCheck check) {
    if (check == TIoCheck::Checked)
        CheckIOResult();
}

void TRecordFile::ForgetReadAhead() {
    ReadLen = 0;
    ReadStart = 0;
}

void TRecordFile::Drop() {
    if (Fd >= 0) {
        int err = 0;
        StepClose(TStep::Close, Name, Fd, err); // a handle let go reports nothing
        Fd = -1;
    }
    Pos = 0;
    SizeKnown = false;
    ForgetReadAhead();
    WriteLen = 0;
}

bool TRecordFile::KnowSize() {
    struct stat st;
    int err = 0;
    if (StepStat(Name, Fd, st, err) < 0)
        return Fail(IoCodeForErrno(err));
    std::int64_t size = static_cast<std::int64_t>(st.st_size);
    if (WriteLen > 0)
        size = std::max(size, WriteStart + static_cast<std::int64_t>(WriteLen));
    SetSize(size);
    return true;
}

bool TRecordFile::WriteOut() {
    if (WriteLen == 0)
        return true;
    int err = 0;
    std::size_t done = 0;
    const int r = WriteAt(Name, Fd, WriteBuf.data(), WriteLen, WriteStart, done, err);
    WriteLen = 0;
    if (r < 0) {
        SizeKnown = false;
        const int code = err == 0 ? kIoDiskFull : IoCodeForErrno(err);
        CutPartialRecord(WriteStart + static_cast<std::int64_t>(done), done % kRecordSize);
        return Fail(code);
    }
    return true;
}

void TRecordFile::CutPartialRecord(std::int64_t end, std::size_t partial) {
    // A write that stopped inside a record at the end of the file leaves part of a
    // record there: cut it off, so the file keeps whole records (the whole ones written
    // before the failure stay). Best effort, after the failure has been recorded.
    if (partial == 0)
        return;
    struct stat st;
    int err = 0;
    if (StepStat(Name, Fd, st, err) < 0 || static_cast<std::int64_t>(st.st_size) != end)
        return;
    if (Ask(TStep::Truncate, Name).Errno == 0) {
        while (::ftruncate(Fd, static_cast<off_t>(end - static_cast<std::int64_t>(partial))) < 0 &&
               errno == EINTR) {
        }
    }
}

void TRecordFile::Bind(const std::string &fileName) {
    Drop();
    Name = fileName;
}

void TRecordFile::Open(TIoCheck check) {
    Drop();
    int err = 0;
    Fd = StepOpen(TStep::Open, Name, O_RDWR, err);
    if (Fd < 0)
        Fail(IoCodeForErrno(err));
    Finish(check);
}

void TRecordFile::Create(TIoCheck check) {
    Drop();
    int err = 0;
    Fd = StepOpen(TStep::Open, Name, O_RDWR | O_CREAT | O_TRUNC, err);
    if (Fd < 0) {
        Fail(IoCodeForErrno(err));
    } else {
        SetSize(0);
    }
    Finish(check);
}

void TRecordFile::Seek(std::int64_t record, TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
    } else if (record < 0) {
        Fail(IoCodeForErrno(EINVAL));
    } else {
        Pos = record * static_cast<std::int64_t>(kRecordSize);
        SizeKnown = false;
        ForgetReadAhead();
    }
    Finish(check);
}

bool TRecordFile::AtEndSlow(TIoCheck check) {
    bool end = true;
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
    } else {
        // Pos is a whole number of records, so Pos >= RecordsEnd is
        // "position / 36 >= size / 36" with both rounded down.
        const bool wasKnown = SizeKnown;
        if (SizeKnown || KnowSize()) {
            end = Pos >= RecordsEnd;
            // The size known from before may be old: ask again before saying "at end".
            if (end && wasKnown && KnowSize())
                end = Pos >= RecordsEnd;
        }
    }
    Finish(check);
    return end;
}

const unsigned char *TRecordFile::ReadSlow(TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
        Finish(check);
        return nullptr;
    }
    if (WriteLen > 0 && !WriteOut()) {
        Finish(check);
        return nullptr;
    }
    const auto inBuffer = [this] {
        return ReadLen >= kRecordSize && Pos >= ReadStart &&
               Pos - ReadStart <= static_cast<std::int64_t>(ReadLen - kRecordSize);
    };
    if (!inBuffer()) {
        const std::size_t capacity = std::max(BufferBytes(), kRecordSize);
        if (ReadBuf.size() != capacity)
            ReadBuf.resize(capacity);
        int err = 0;
        const long got = ReadAt(Name, Fd, ReadBuf.data(), capacity, Pos, kRecordSize, err);
        if (got < 0) {
            ForgetReadAhead();
            Fail(IoCodeForErrno(err));
            Finish(check);
            return nullptr;
        }
        ReadStart = Pos;
        ReadLen = static_cast<std::size_t>(got);
        if (ReadLen < kRecordSize) {
            ForgetReadAhead();
            Fail(kIoReadBeyondEnd);
            Finish(check);
            return nullptr;
        }
    }
    const unsigned char *bytes = ReadBuf.data() + (Pos - ReadStart);
    Pos += static_cast<std::int64_t>(kRecordSize);
    // A code left pending before this read is raised now, after the read, as a checked
    // read always does.
    Finish(check);
    return bytes;
}

std::size_t TRecordFile::ReadRun(const unsigned char *&bytes, TIoCheck check) {
    const std::int64_t start = Pos;
    if (WriteLen == 0 && ReadLen >= kRecordSize && Pos >= ReadStart &&
        Pos - ReadStart <= static_cast<std::int64_t>(ReadLen - kRecordSize) && PendingCode == 0) {
        bytes = ReadBuf.data() + (Pos - ReadStart);
        Pos += static_cast<std::int64_t>(kRecordSize);
    } else {
        bytes = ReadSlow(check);
        if (bytes == nullptr)
            return 0;
    }
    // The reads after the first: each would be preceded by an "at end" that answers
    // false from the size it knows (its fast path) and would find its record in the
    // read-ahead, so none of them asks the system anything.
    if (SizeKnown && PendingCode == 0 && WriteLen == 0) {
        const std::int64_t limit =
            std::min(ReadStart + static_cast<std::int64_t>(ReadLen), RecordsEnd);
        if (limit > Pos)
            Pos += (limit - Pos) / static_cast<std::int64_t>(kRecordSize) *
                   static_cast<std::int64_t>(kRecordSize);
    }
    return static_cast<std::size_t>((Pos - start) / static_cast<std::int64_t>(kRecordSize));
}

unsigned char *TRecordFile::WriteSlot() {
    ForgetReadAhead();
    const std::size_t capacity = std::max(BufferBytes(), kRecordSize);
    if (WriteLen > 0 && (Pos != WriteStart + static_cast<std::int64_t>(WriteLen) ||
                         WriteLen + kRecordSize > capacity)) {
        if (!WriteOut())
            return nullptr;
    }
    if (WriteBuf.size() != capacity)
        WriteBuf.resize(capacity);
    if (WriteLen == 0)
        WriteStart = Pos;
    return WriteBuf.data() + WriteLen;
}

void TRecordFile::Write(const TPlayerRec &rec, TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
        Finish(check);
        return;
    }
    unsigned char *slot = WriteSlot();
    if (slot != nullptr) {
        EncodePlayerRec(rec, slot);
        WriteLen += kRecordSize;
        Pos += static_cast<std::int64_t>(kRecordSize);
        if (SizeKnown && Pos > Size)
            SetSize(Pos);
    }
    Finish(check);
}

void TRecordFile::WriteRun(const unsigned char *bytes, std::size_t count, TIoCheck check) {
    if (count == 0)
        return;
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
        Finish(check);
        return;
    }
    // A checked write raises a code that was pending before it once its record is
    // written, so the run then ends after its first record, as a loop of writes would.
    if (check == TIoCheck::Checked && PendingCode != 0)
        count = 1;
    while (count > 0) {
        unsigned char *slot = WriteSlot();
        if (slot == nullptr)
            break;
        // As many records as the buffer takes before it is full; the writes that follow
        // find it full and write it out, as single writes do.
        const std::size_t room = (WriteBuf.size() - WriteLen) / kRecordSize;
        const std::size_t n = std::min(count, room);
        std::memcpy(slot, bytes, n * kRecordSize);
        WriteLen += n * kRecordSize;
        Pos += static_cast<std::int64_t>(n * kRecordSize);
        bytes += n * kRecordSize;
        count -= n;
    }
    if (SizeKnown && Pos > Size)
        SetSize(Pos);
    Finish(check);
}

void TRecordFile::Close(TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
        Finish(check);
        return;
    }
    const bool written = WriteOut();
    int err = 0;
    const int r = StepClose(TStep::Close, Name, Fd, err);
    Fd = -1;
    Drop();
    if (r < 0 && written)
        Fail(IoCodeForErrno(err));
    Finish(check);
}

void TRecordFile::Erase(TIoCheck check) {
    const TFault fault = Ask(TStep::Unlink, Name);
    if (fault.Errno != 0)
        Fail(IoCodeForErrno(fault.Errno));
    else if (::unlink(Name.c_str()) < 0)
        Fail(IoCodeForErrno(errno));
    Finish(check);
}

void TRecordFile::Flush(TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
    } else if (WriteOut()) {
        int err = 0;
        if (StepSync(TStep::Sync, Name, Fd, err) < 0)
            Fail(IoCodeForErrno(err));
    }
    Finish(check);
}

void TRecordFile::CopyModeFrom(TRecordFile &other, TIoCheck check) {
    if (Fd < 0 || other.Fd < 0) {
        Fail(kIoFileNotOpen);
        Finish(check);
        return;
    }
    struct stat st;
    int err = 0;
    if (StepStat(other.Name, other.Fd, st, err) < 0) {
        Fail(IoCodeForErrno(err));
    } else {
        const TFault fault = Ask(TStep::Chmod, Name);
        if (fault.Errno != 0)
            Fail(IoCodeForErrno(fault.Errno));
        else if (!fault.Skip && ::fchmod(Fd, st.st_mode & 07777) < 0)
            Fail(IoCodeForErrno(errno));
    }
    Finish(check);
}

void TRecordFile::Rename(const std::string &newName, TIoCheck check) {
    const TFault fault = Ask(TStep::Rename, Name);
    if (fault.Errno != 0)
        Fail(IoCodeForErrno(fault.Errno));
    else if (::rename(Name.c_str(), newName.c_str()) < 0)
        Fail(IoCodeForErrno(errno));
    else
        Name = newName;
    Finish(check);
}

void SyncDirectoryOf(const std::string &fileName, TIoCheck check) {
    const std::size_t slash = fileName.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0               ? std::string("/")
                                                       : fileName.substr(0, slash);
    int err = 0;
    const int fd = StepOpen(TStep::OpenDir, dir, O_RDONLY | O_DIRECTORY, err);
    if (fd < 0) {
        SetPendingIOCode(IoCodeForErrno(err));
    } else {
        const bool synced = StepSync(TStep::SyncDir, dir, fd, err) == 0 || err == EINVAL;
        const int code = synced ? 0 : IoCodeForErrno(err);
        const bool closed = StepClose(TStep::CloseDir, dir, fd, err) == 0;
        if (code != 0)
            SetPendingIOCode(code);
        else if (!closed)
            SetPendingIOCode(IoCodeForErrno(err));
    }
    if (check == TIoCheck::Checked)
        CheckIOResult();
}
