// Quintaro - a dice game. MIT licence, see LICENSE.
#include "IoError.h"

#include <cerrno>

// Translates errno values into the record layer's codes, and codes into messages. One pending code
// links a failing call to a later check. IOResult and CheckIOResult both empty it, so whichever
// runs first gets it.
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
    case kIoInvalidNumericInput:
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
    // Only errnos without a case above get here. ESRCH is 3 on Linux and would read "Invalid
    // filename", so it becomes 1003; E2BIG, 7, is no code of the table and stays 7.
    switch (err) {
    case kIoFileNotFound:
    case kIoInvalidFilename:
    case kIoTooManyOpenFiles:
    case kIoAccessDenied:
    case kIoReadBeyondEnd:
    case kIoDiskFull:
    case kIoFileNotOpen:
    case kIoInvalidNumericInput:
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

void SetPendingIOCode(int code) {
    PendingCode = code;
}

void CheckIOResult() {
    // Taken before the throw, so a handler that catches the error finds nothing pending.
    const int code = IOResult();
    if (code != 0)
        throw EInOutError(code);
}
