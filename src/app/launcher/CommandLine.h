// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstdio>
#include <cstring>

// The options both the installed command and the game answer: --help (or -h) prints
// usage, --version the version, and the program then ends with 0. They are answered
// before anything else, without a display or a folder. True when the program is to end.
namespace CommandLine {

inline bool Answered(int argc, char **argv, const char *usage, const char *version) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quintaro %s\n", version);
            return true;
        }
    }
    return false;
}

} // namespace CommandLine
