// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "IoError.h"
#include "PlayerRec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The runtime's record-file layer that the roster is made of: TRecordFile with the
// primitives bind, open, create, seek, at end, read, write, close and erase, plus the
// three steps of a safe replacement (flush to disk, rename, flush the directory). Built
// on the POSIX file API, every call made through the table in SystemCalls.h.

// The size of the game's read and write buffers in records: 65,520 bytes, so that a
// roster of millions of players is read in few system calls with little memory held.
inline constexpr std::size_t kDefaultBufferRecords = 1820;

// A handle on a file of 36-byte records. Not copyable. No primitive locks the file.
//
// Buffering: within one run of reads (or of writes) the handle reads ahead and collects
// writes in a buffer instead of making one system call per record. The read-ahead and
// the file size it knows are dropped by every open, create, seek and close, and "at end"
// asks the system again before it answers true, so what other handles wrote before any
// of those steps is seen; every roster operation starts with one of them. Collected
// writes reach the file at the latest when the handle is flushed, closed or read from,
// or when the buffer is full; their failures are reported by that primitive, and a write
// that fails part-way through a record at the end of the file cuts that part off again.
// A handle that is dropped while open (rebound, reopened, destroyed) throws its
// unwritten records away: only a failed operation leaves any.
class TRecordFile {
public:
    // bufferRecords: the size of each of its read and write buffers in records (at least 1).
    explicit TRecordFile(std::size_t bufferRecords = kDefaultBufferRecords);
    ~TRecordFile();
    TRecordFile(const TRecordFile &) = delete;
    TRecordFile &operator=(const TRecordFile &) = delete;

    // Attaches a file name; the handle then counts as not open (an open file is let go).
    void Bind(const std::string &fileName);
    const std::string &FileName() const { return Name; }
    bool IsOpen() const { return Fd >= 0; }

    // Opens the existing file for reading and writing at record 0 (closing it first).
    void Open(TIoCheck check = TIoCheck::Checked);
    // Creates the file or cuts it to 0 bytes, open for reading and writing at record 0.
    void Create(TIoCheck check = TIoCheck::Checked);
    // Sets the position to byte 36 * record.
    void Seek(std::int64_t record, TIoCheck check = TIoCheck::Checked);
    // True when position / 36 >= size / 36 (both rounded down).
    bool AtEnd(TIoCheck check = TIoCheck::Checked) {
        if (SizeKnown && Pos < RecordsEnd && RecordDetail::PendingCode == 0)
            return false; // the common case, without a call: records known to be left
        return AtEndSlow(check);
    }
    // Reads the 36 bytes at the position and advances by 36; 100 when fewer come.
    void Read(TPlayerRec &rec, TIoCheck check = TIoCheck::Checked) {
        if (const unsigned char *bytes = NextRecord(check))
            DecodePlayerRec(bytes, rec);
    }
    // A run of reads without decoding: the same as one read followed by as many more as
    // are already in the read-ahead and lie before the size that "at end" last learned,
    // so that none of them, nor an "at end" asked between them, would make a system
    // call. Points bytes at the records' 36-byte encodings, which stay valid until the
    // next primitive on this handle, and returns their number (at least 1); 0 when the
    // first read fails. A loop "until at end, read a record" makes exactly the same
    // system calls as "until at end, read a run" and sees the same records.
    std::size_t ReadRun(const unsigned char *&bytes, TIoCheck check = TIoCheck::Checked);
    // Writes 36 bytes at the position and advances by 36; the file grows as needed.
    void Write(const TPlayerRec &rec, TIoCheck check = TIoCheck::Checked);
    // Writes count records given as their 36-byte encodings: the same as count writes,
    // stopping at the first that fails.
    void WriteRun(const unsigned char *bytes, std::size_t count,
                  TIoCheck check = TIoCheck::Checked);
    // Cuts the file at the position (writing what is collected first), so that nothing
    // after it is left: the short tail behind the last whole record, say.
    void Truncate(TIoCheck check = TIoCheck::Checked);
    // The file's size in bytes as the handle last learned it (by "at end" or a write).
    std::int64_t KnownSize() const { return SizeKnown ? Size : -1; }
    // Closes the handle (writing what is collected first); 103 when it is not open.
    void Close(TIoCheck check = TIoCheck::Checked);
    // Deletes the bound file.
    void Erase(TIoCheck check = TIoCheck::Checked);

    // The steps of a safe replacement. Flush writes what is collected and flushes the
    // file to disk (fsync); a failure is an error and is never retried. CopyModeFrom
    // gives this file the permission bits of another open handle's file. Rename renames
    // the bound (closed) file over newName and binds the handle to newName.
    void Flush(TIoCheck check = TIoCheck::Checked);
    void CopyModeFrom(TRecordFile &other, TIoCheck check = TIoCheck::Checked);
    void Rename(const std::string &newName, TIoCheck check = TIoCheck::Checked);

    // Position in bytes (a multiple of 36 after every primitive but a failed read).
    std::int64_t Position() const { return Pos; }

private:
    // The record at Pos is in the read-ahead.
    bool InReadAhead() const {
        return ReadLen >= kRecordSize && Pos >= ReadStart &&
               Pos - ReadStart <= static_cast<std::int64_t>(ReadLen - kRecordSize);
    }
    // ... and nothing is collected to write and no code is pending: the read needs no
    // system call and raises nothing.
    bool ReadsFromReadAhead() const {
        return WriteLen == 0 && RecordDetail::PendingCode == 0 && InReadAhead();
    }
    // One read: the record's bytes (and the position advanced), or nullptr when the
    // read fails.
    const unsigned char *NextRecord(TIoCheck check) {
        if (!ReadsFromReadAhead())
            return ReadSlow(check);
        const unsigned char *bytes = ReadBuf.data() + (Pos - ReadStart);
        Pos += static_cast<std::int64_t>(kRecordSize);
        return bytes;
    }
    const unsigned char *ReadSlow(TIoCheck check);
    bool AtEndSlow(TIoCheck check);
    // Room in the write buffer for the next record at Pos, writing the buffer out first
    // when the record does not follow it or it is full; nullptr when that fails.
    unsigned char *WriteSlot();
    void SetSize(std::int64_t size) {
        Size = size;
        RecordsEnd = size - size % static_cast<std::int64_t>(kRecordSize);
        SizeKnown = true;
    }
    bool Fail(int code);
    void Finish(TIoCheck check);
    void Drop(); // lets the descriptor go, throwing collected writes away
    void ForgetReadAhead();
    bool WriteOut(); // writes the collected records; false on a failure
    void CutPartialRecord(std::int64_t end, std::size_t partial);
    bool KnowSize();
    std::size_t BufferBytes() const { return BufferRecords * kRecordSize; }

    std::size_t BufferRecords;
    std::string Name;
    int Fd = -1;
    std::int64_t Pos = 0;

    bool SizeKnown = false;
    std::int64_t Size = 0;       // when known: the file's size, collected writes included
    std::int64_t RecordsEnd = 0; // Size rounded down to whole records (Pos always is)

    std::vector<unsigned char> ReadBuf;
    std::int64_t ReadStart = 0; // file offset of ReadBuf[0]
    std::size_t ReadLen = 0;

    std::vector<unsigned char> WriteBuf;
    std::int64_t WriteStart = 0; // file offset of WriteBuf[0]
    std::size_t WriteLen = 0;
};

// Flushes to disk the directory that holds fileName (its directory part, or "." for a
// plain name), so that a rename into it is lasting. A file system that cannot flush a
// directory (EINVAL) counts as success.
void SyncDirectoryOf(const std::string &fileName, TIoCheck check = TIoCheck::Checked);
