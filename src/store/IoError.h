// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <stdexcept>
#include <string>

// The record layer's errors: the codes and their messages, the code for an errno, the
// one pending code of the program and EInOutError that carries a code.

// Codes of the record layer itself; codes below 100 are the operating system's.
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoInvalidFilename = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoFileNotOpen = 103;
// Never raised by the roster; the table keeps its message.
inline constexpr int kIoInvalidNumericInput = 106;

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
void SetPendingIOCode(int code);
// Raises EInOutError when a code is pending (taking it); what a checked primitive does.
void CheckIOResult();

// How a primitive is used: checked raises at once when it leaves a code pending;
// unchecked leaves the code pending until IOResult takes it.
enum class TIoCheck { Checked, Unchecked };
