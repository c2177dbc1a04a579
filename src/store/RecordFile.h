// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The runtime's record-file layer that the roster is made of: the 36-byte record
// TPlayerRec with its byte encoding, the one pending error code of the program,
// EInOutError, and TRecordFile with the primitives bind, open, create, seek, at end,
// read, write, close and erase, plus the three steps of a safe replacement (flush to
// disk, rename, flush the directory). Built on the POSIX file API.

// ---------------------------------------------------------------------------------------
// The record

inline constexpr std::size_t kRecordSize = 36;
inline constexpr std::size_t kMaxNameLength = 30;

// One roster record, laid out as in the file. Name bytes after the name and the padding
// byte carry nothing; they are kept so that copying a record copies them unchanged.
struct TPlayerRec {
    std::uint8_t NameLength = 0;                  // as stored; readers take at most 30
    std::array<char, kMaxNameLength> NameChars{}; // the name's bytes, then anything
    std::uint8_t Padding = 0;
    std::int32_t HighScore = 0;

    // The name: the first min(NameLength, 30) bytes. Never reads outside the record.
    std::string Name() const;
    std::size_t NameSize() const {
        return NameLength < kMaxNameLength ? NameLength : kMaxNameLength;
    }
    const char *NameData() const { return NameChars.data(); }

    // A new record: the first 30 bytes of name, high score 0, every other byte 0.
    static TPlayerRec FromName(const std::string &name);
};
static_assert(sizeof(TPlayerRec) == kRecordSize, "TPlayerRec is the 36-byte file record");
static_assert(offsetof(TPlayerRec, NameChars) == 1 && offsetof(TPlayerRec, Padding) == 31 &&
                  offsetof(TPlayerRec, HighScore) == 32,
              "TPlayerRec's fields stand at their file offsets");

using TRecordBytes = std::array<unsigned char, kRecordSize>;

// The fields of an encoded record, read in place: the name's bytes and length (at most
// 30, whatever the length byte says) and the high score.
inline const char *EncodedName(const unsigned char *in) {
    return reinterpret_cast<const char *>(in + 1);
}
inline std::size_t EncodedNameSize(const unsigned char *in) {
    return in[0] < kMaxNameLength ? in[0] : kMaxNameLength;
}
inline std::int32_t EncodedHighScore(const unsigned char *in) {
    const std::uint32_t score = std::uint32_t{in[32]} | std::uint32_t{in[33]} << 8 |
                                std::uint32_t{in[34]} << 16 | std::uint32_t{in[35]} << 24;
    std::int32_t value;
    std::memcpy(&value, &score, sizeof value);
    return value;
}

// The file encoding: length byte, 30 name bytes, padding byte, high score as a signed
// 32-bit integer with its least significant byte first. Independent of the host.
void EncodePlayerRec(const TPlayerRec &rec, unsigned char *out);
TPlayerRec DecodePlayerRec(const unsigned char *in);
inline void DecodePlayerRec(const unsigned char *in, TPlayerRec &rec) {
    rec.NameLength = in[0];
    std::memcpy(rec.NameChars.data(), in + 1, kMaxNameLength);
    rec.Padding = in[31];
    rec.HighScore = EncodedHighScore(in);
}
inline TRecordBytes EncodePlayerRec(const TPlayerRec &rec) {
    TRecordBytes bytes;
    EncodePlayerRec(rec, bytes.data());
    return bytes;
}

// ---------------------------------------------------------------------------------------
// Errors

// Codes of the record layer itself; codes below 100 are the operating system's.
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoInvalidFilename = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoFileNotOpen = 103;

// The message shown for a code: "File not found", "Invalid filename", "Too many open
// files", "File access denied", "Read beyond end of file", "Disk full", "Invalid numeric
// input", or "I/O error %d" with the code for any other.
std::string InOutErrorMessage(int code);

// The game's code for a Linux errno: ENOENT 2, ENOTDIR/ENAMETOOLONG/ELOOP 3,
// EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR/ETXTBSY 5, ENOSPC/EDQUOT/EFBIG 101 ("Disk
// full"). Any other errno is its own number, so the message is "I/O error <errno>";
// the few errnos whose numbers are codes of the table (EIO is 5, for instance) are
// given as 1000 + errno instead, so that EIO reads "I/O error 1005" and never "File
// access denied".
int IoCodeForErrno(int err);

// The input/output error: the code and the message of the table.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code) : EInOutError(code, InOutErrorMessage(code)) {}
    EInOutError(int code, const std::string &message) : std::runtime_error(message), Code(code) {}
    int ErrorCode() const { return Code; }

private:
    int Code;
};

namespace RecordDetail {
inline int PendingCode = 0; // use the functions below
} // namespace RecordDetail

// The one pending code of the program (0 when none). A failing primitive sets it,
// overwriting any code already pending; IOResult takes it and clears it.
int IOResult();
int PendingIOCode();
void SetPendingIOCode(int code);
// Raises EInOutError when a code is pending (taking it); what a checked primitive does.
void CheckIOResult();

// How a primitive is used: checked raises at once when it leaves a code pending;
// unchecked leaves the code pending until IOResult takes it.
enum class TIoCheck { Checked, Unchecked };

// ---------------------------------------------------------------------------------------
// The record file

// A handle on a file of 36-byte records. Not copyable. No primitive locks the file.
//
// Buffering: within one run of reads (or of writes) the handle reads ahead and collects
// writes in a buffer instead of making one system call per record. The read-ahead and
// the file size it knows are dropped by every open, create, seek and close, and "at end"
// asks the system again before it answers true, so what other handles wrote before any
// of those steps is seen; every roster operation starts with one of them. Collected
// writes reach the file at the latest when the handle is flushed, closed or read from,
// or when the buffer is full; their failures are reported by that primitive, and a write
// that fails part-way through a record at the end of the file cuts that part off again. A handle
// that is dropped while open (rebound, reopened, destroyed) throws its unwritten records
// away: only a failed operation leaves any.
class TRecordFile {
public:
    TRecordFile() = default;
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
        if (WriteLen == 0 && ReadLen >= kRecordSize && Pos >= ReadStart &&
            Pos - ReadStart <= static_cast<std::int64_t>(ReadLen - kRecordSize) &&
            RecordDetail::PendingCode == 0) {
            // The common case: the record is in the read-ahead.
            DecodePlayerRec(ReadBuf.data() + (Pos - ReadStart), rec);
            Pos += static_cast<std::int64_t>(kRecordSize);
            return;
        }
        if (const unsigned char *bytes = ReadSlow(check))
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
    bool AtEndSlow(TIoCheck check);
    // The read's own steps: returns the record's bytes (and advances), or nullptr when
    // the read fails.
    const unsigned char *ReadSlow(TIoCheck check);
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

// ---------------------------------------------------------------------------------------
// The fault seam

// Every system call the layer makes is one step. A hook installed here is asked before
// each step and can make it fail with an errno, make a read or write transfer only part
// of its bytes (then fail with the errno, as a disk that fills up does), or skip it as
// if it had succeeded (benchmarks skip the flushes to disk this way). Tests use
// TFaultPlan, which fails the k-th step from its start: raising k = 1, 2, ... until the
// operation completes walks every failure an operation can meet.
namespace RecordFaults {

enum class TStep {
    Open,     // open(2) of a record file (open and create)
    Stat,     // fstat(2): size for "at end", mode for CopyModeFrom
    Read,     // pread(2)
    Write,    // pwrite(2)
    Sync,     // fsync(2) of a record file
    Chmod,    // fchmod(2)
    Truncate, // ftruncate(2): cutting off a partial record a failed write left
    Close,    // close(2) of a record file
    Unlink,   // unlink(2) (erase)
    Rename,   // rename(2)
    OpenDir,  // open(2) of a directory to flush it
    SyncDir,  // fsync(2) of that directory
    CloseDir, // close(2) of it
};
const char *StepName(TStep step);

struct TFault {
    int Errno = 0;        // nonzero: the step fails with this errno
    bool Partial = false; // with Errno on Read/Write: half the bytes move, then it fails
    bool Skip = false;    // the step is not made and counts as a success
};
using THook = std::function<TFault(TStep step, const std::string &path)>;

// Installs the hook (an empty one removes it). Returns the previous one.
THook SetHook(THook hook);

// Fails the k-th step (1-based) made after Arm, once; counts every step it sees.
class TFaultPlan {
public:
    // Installs itself as the hook; the destructor removes it.
    TFaultPlan(long failAt, int err, bool partial = false);
    ~TFaultPlan();
    TFaultPlan(const TFaultPlan &) = delete;
    TFaultPlan &operator=(const TFaultPlan &) = delete;

    bool Fired() const { return HasFired; }
    long StepsSeen() const { return Steps; }
    TStep FiredStep() const { return Step; }
    const std::string &FiredPath() const { return Path; }

private:
    long FailAt;
    int Err;
    bool Partial;
    long Steps = 0;
    bool HasFired = false;
    TStep Step = TStep::Open;
    std::string Path;
    THook Previous;
};

// The size of a handle's read and write buffers in records (default 1820, 65,520
// bytes). Tests make it small so that a small roster crosses buffer boundaries.
void SetBufferRecords(std::size_t records);
std::size_t BufferRecords();

} // namespace RecordFaults
