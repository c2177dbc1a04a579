// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cerrno>
#include <fcntl.h>

// The POSIX names the record layer passes to its table that Windows' C library lacks.
// The table's Open on Windows (SystemCallsWin.cpp) takes this bit, which none of the
// library's flags uses, to open a folder.
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x00200000
#endif
// Beyond the library's own error numbers (which end at 140).
#ifndef EDQUOT
#define EDQUOT 1122
#endif
