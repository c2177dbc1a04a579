// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <string>

// The folder that holds the running program, as an absolute path: the folder of
// /proc/self/exe's target. Without /proc (a bare chroot, some containers) the name the
// program was started by says it: the folder of argv0 when it is a path, or else the
// first absolute folder on PATH that holds an executable of that name, as the shell
// found it. Empty when none of them does. Plain C++ on POSIX calls, so that the launcher,
// which links no Qt, and the game's start find it the same way, and the game's start
// pages in no file-system library for this one call.
std::string ProgramFolder(const char *argv0);
