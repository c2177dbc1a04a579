// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstddef>
#include <cstdint>

// The system's memory pages, for a buffer that gives back what it no longer uses.
namespace MemoryPages {

// The size of a page in bytes.
std::uintptr_t Size();
// Tells the system that the whole pages from `from`, `bytes` long, hold nothing of
// worth: it may take them back, and what they hold when touched again is undefined.
void Release(std::uintptr_t from, std::size_t bytes);
// Whether MakeReady can make pages ready ahead of their first write on this system.
bool CanMakeReady();
// Makes the whole pages from `from`, `bytes` long, ready to be written without a fault
// each. False when the system could not.
bool MakeReady(std::uintptr_t from, std::size_t bytes);

} // namespace MemoryPages
