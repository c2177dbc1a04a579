// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace MemoryPages {

// Wraps sysconf and madvise for page-wise buffers; madvise needs a start address that is a
// multiple of Size().
std::uintptr_t Size() {
    return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
}

void Release(std::uintptr_t from, std::size_t bytes) {
    ::madvise(reinterpret_cast<void *>(from), bytes, MADV_DONTNEED);
}

bool CanMakeReady() {
#ifdef MADV_POPULATE_WRITE
    return true;
#else
    return false;
#endif
}

bool MakeReady(std::uintptr_t from, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // A kernel older than the headers refuses this advice, so false is possible even where
    // CanMakeReady is true.
    return ::madvise(reinterpret_cast<void *>(from), bytes, MADV_POPULATE_WRITE) == 0;
#else
    (void)from;
    (void)bytes;
    return false;
#endif
}

} // namespace MemoryPages
