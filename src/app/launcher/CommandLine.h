// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

// The options both the installed command and the game answer: --help (or -h) prints
// usage, --version the version, and the program then ends with 0. They are answered
// before anything else, without a display or a folder. Nothing else is taken: an
// unknown option or any other argument ends the program with MisuseExitCode.
namespace CommandLine {

// The exit code of a command line the program does not take, as shells and the
// C library's option parsers give it.
constexpr int MisuseExitCode = 2;

// The usage line that begins both programs' --help.
constexpr char kUsageLine[] = "Usage: quintaro [--help | --version]\n";

// Whether the program answers `arg` itself.
inline bool Known(const char *arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
           std::strcmp(arg, "--version") == 0;
}

// Says on stderr that `arg` is not taken, and how the command is used.
inline void Complain(const char *arg, bool operand) {
    // Shown as typed, but a terminal's control byte is shown as '?', not obeyed.
    std::string shown = arg;
    for (char &c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    const bool option = !operand && shown.size() > 1 && shown[0] == '-';
    std::fprintf(stderr, "quintaro: %s '%s'\n%sTry 'quintaro --help' for more.\n",
                 option ? "unknown option" : "unexpected argument", shown.c_str(), kUsageLine);
    std::fflush(stderr);
}

// True when the command line holds an argument the program does not take: it is named
// on stderr with the usage line, and the program is to end with MisuseExitCode without
// a window. A lone "--" at the end is taken (it ends the options).
inline bool Refused(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            if (i + 1 == argc) {
                return false;
            }
            Complain(argv[i + 1], true);
            return true;
        }
        if (!Known(argv[i])) {
            Complain(argv[i], false);
            return true;
        }
    }
    return false;
}

// True when the program is to end: help or version has been printed on stdout.
inline bool Answered(int argc, char **argv, const char *usage, const char *version) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            break;
        }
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
