// Quintaro - a dice game. MIT licence, see LICENSE.
#include "RecordFile.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

TRecordFile::TRecordFile(std::size_t bufferRecords)
    : BufferRecords(std::max<std::size_t>(bufferRecords, 1)) {}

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
        SystemCalls::Close(Fd, err); // a handle let go reports nothing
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
    if (SystemCalls::Stat(Fd, st, err) < 0)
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
    const int r = SystemCalls::WriteAt(Fd, WriteBuf.data(), WriteLen, WriteStart, done, err);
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
    if (SystemCalls::Stat(Fd, st, err) < 0 || static_cast<std::int64_t>(st.st_size) != end)
        return;
    SystemCalls::Truncate(Fd, end - static_cast<std::int64_t>(partial));
}

void TRecordFile::Bind(const std::string &fileName) {
    Drop();
    Name = fileName;
}

void TRecordFile::Open(TIoCheck check) {
    Drop();
    int err = 0;
    Fd = SystemCalls::Open(Name.c_str(), O_RDWR, err);
    if (Fd < 0)
        Fail(IoCodeForErrno(err));
    Finish(check);
}

void TRecordFile::Create(TIoCheck check) {
    Drop();
    int err = 0;
    Fd = SystemCalls::Open(Name.c_str(), O_RDWR | O_CREAT | O_TRUNC, err);
    if (Fd < 0)
        Fail(IoCodeForErrno(err));
    else
        SetSize(0);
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
    if (!InReadAhead()) {
        const std::size_t capacity = BufferBytes();
        if (ReadBuf.size() != capacity)
            ReadBuf.resize(capacity);
        int err = 0;
        const long got = SystemCalls::ReadAt(Fd, ReadBuf.data(), capacity, Pos, kRecordSize, err);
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
    bytes = NextRecord(check);
    if (bytes == nullptr)
        return 0;
    // The reads after the first: each would be preceded by an "at end" that answers
    // false from the size it knows (its fast path) and would find its record in the
    // read-ahead, so none of them asks the system anything.
    if (SizeKnown && RecordDetail::PendingCode == 0 && WriteLen == 0) {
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
    const std::size_t capacity = BufferBytes();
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
    if (check == TIoCheck::Checked && RecordDetail::PendingCode != 0)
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

void TRecordFile::Truncate(TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
    } else if (WriteOut()) {
        int err = 0;
        ForgetReadAhead();
        if (SystemCalls::Truncate(Fd, Pos, err) < 0) {
            SizeKnown = false;
            Fail(IoCodeForErrno(err));
        } else {
            SetSize(Pos);
        }
    }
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
    const int r = SystemCalls::Close(Fd, err);
    Fd = -1;
    Drop();
    if (r < 0 && written)
        Fail(IoCodeForErrno(err));
    Finish(check);
}

void TRecordFile::Erase(TIoCheck check) {
    int err = 0;
    if (SystemCalls::Unlink(Name.c_str(), err) < 0)
        Fail(IoCodeForErrno(err));
    Finish(check);
}

void TRecordFile::Flush(TIoCheck check) {
    if (Fd < 0) {
        Fail(kIoFileNotOpen);
    } else if (WriteOut()) {
        int err = 0;
        if (SystemCalls::Sync(Fd, err) < 0)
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
    if (SystemCalls::Stat(other.Fd, st, err) < 0 ||
        SystemCalls::Chmod(Fd, st.st_mode & 07777, err) < 0)
        Fail(IoCodeForErrno(err));
    Finish(check);
}

void TRecordFile::Rename(const std::string &newName, TIoCheck check) {
    int err = 0;
    if (SystemCalls::Rename(Name.c_str(), newName.c_str(), err) < 0)
        Fail(IoCodeForErrno(err));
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
    const int fd = SystemCalls::Open(dir.c_str(), O_RDONLY | O_DIRECTORY, err);
    if (fd < 0) {
        SetPendingIOCode(IoCodeForErrno(err));
    } else {
        const bool synced = SystemCalls::Sync(fd, err) == 0 || err == EINVAL;
        const int code = synced ? 0 : IoCodeForErrno(err);
        const bool closed = SystemCalls::Close(fd, err) == 0;
        if (code != 0)
            SetPendingIOCode(code);
        else if (!closed)
            SetPendingIOCode(IoCodeForErrno(err));
    }
    if (check == TIoCheck::Checked)
        CheckIOResult();
}
