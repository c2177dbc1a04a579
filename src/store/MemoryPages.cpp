// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace MemoryPages {

std::uintptr_t Size() {
    return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
}

void Release(std::uintptr_t from, std::size_t bytes) {
    ::madvise(reinterpret_cast<void *>(from), bytes, MADV_DONTNEED);
}

} // namespace MemoryPages
