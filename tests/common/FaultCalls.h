// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Faults and watching for the record layer, for tests only: a program that links this
// has stand-ins in the record layer's table of system calls (SystemCalls.h) from its
// start, which pass every call on to the real one unless a hook says otherwise. Every
// call the layer makes is one step. The
// hook is asked before each step and can make it fail with an errno, make a read or
// write transfer only part of its bytes (then fail with the errno, as a disk that fills
// up does), or skip it as if it had succeeded. The watcher is told of every step that
// had an effect, with what it did, so that a test can rebuild what a disk would hold if
// the power were cut after any of them.
namespace RecordFaults {

enum class TStep {
    Open,     // open(2) of a record file (open and create)
    Stat,     // fstat(2): size for "at end", mode for CopyModeFrom
    Read,     // pread(2)
    Write,    // pwrite(2)
    Sync,     // fsync(2) of a record file
    Chmod,    // fchmod(2)
    Truncate, // ftruncate(2): cutting off a partial record or a short tail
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
    bool Skip = false;    // Sync/Chmod: the step is not made and counts as a success
};
using THook = std::function<TFault(TStep step, const std::string &path)>;

// Installs the hook (an empty one removes it). Returns the previous one.
THook SetHook(THook hook);

// What a step that succeeded (or, for a write, moved some bytes) did to the files.
struct TStepDone {
    TStep Step = TStep::Open;
    std::string_view Path;    // the file, or the directory for OpenDir/SyncDir/CloseDir
    bool Creates = false;     // Open: the file may be created (O_CREAT)
    bool Truncates = false;   // Open: the file is cut to 0 bytes (O_TRUNC)
    std::int64_t Offset = 0;  // Write: where the bytes went; Truncate: the new size
    std::string_view Bytes;   // Write: the bytes that went out
    std::string_view NewPath; // Rename: the name the file has now
};
using TWatcher = std::function<void(const TStepDone &done)>;

// Installs the watcher (an empty one removes it). Returns the previous one. A step the
// hook skips or fails is not reported.
TWatcher SetWatcher(TWatcher watcher);

} // namespace RecordFaults
