// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MemoryPages.h"

#include <windows.h>

namespace MemoryPages {

std::uintptr_t Size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

void Release(std::uintptr_t from, std::size_t bytes) {
    // The pages stay the buffer's, but their contents need not be kept: the system takes
    // them back rather than writing them to the page file.
    VirtualAlloc(reinterpret_cast<void *>(from), bytes, MEM_RESET, PAGE_READWRITE);
}

// The filling makes its pages itself.
bool CanMakeReady() {
    return false;
}

bool MakeReady(std::uintptr_t, std::size_t) {
    return false;
}

} // namespace MemoryPages
