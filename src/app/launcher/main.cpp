// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The installed `quintaro`: makes the player's data folder, moves there and becomes the
// game (exec), which keeps its roster in its current folder. When the folder cannot be
// made, a person who started the game from the desktop menu has no terminal: the reason
// is shown in a message box as well as on stderr, and the exit code is 1. The box is a
// program of its own (quintaro-failure-box, beside the game), so that this one links no
// Qt and a normal start loads the toolkit only once.
#include "CommandLine.h"
#include "DataFolder.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kUsage[] =
    "Usage: quintaro [--help | --version]\n"
    "A dice game for players who share one computer.\n"
    "\n"
    "The game plays in the folder $XDG_DATA_HOME/quintaro, by default\n"
    "~/.local/share/quintaro, where it keeps its roster of players and high scores,\n"
    "PlayRec.inf. A picture or sound placed there under the installed one's name takes\n"
    "its place. A start while the game is running brings it to the front.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n";

// The name this program was started by.
const char *ProgramName = nullptr;

// Where this program lies, as an absolute folder; "." when nothing says (ProgramFolder).
std::filesystem::path Here(const char *argv0) {
    const std::string folder = ProgramFolder(argv0);
    return std::filesystem::path(folder.empty() ? std::string(".") : folder);
}

bool HasDisplay() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    return false;
}

int Fail(const DataFolder::TFailure &failure) {
    const std::string text = DataFolder::Message(failure);
    std::fprintf(stderr, "quintaro: %s\n", text.c_str());
    std::fflush(stderr);
    // Without any display there is nobody to show a box to: stderr has said it all.
    if (HasDisplay()) {
        const std::string box =
            (Here(ProgramName) / QUINTARO_LAUNCHER_TO_BOX).lexically_normal().string();
        char *const args[] = {const_cast<char *>(box.c_str()), const_cast<char *>(text.c_str()),
                              nullptr};
        ::execv(box.c_str(), args);
        std::fprintf(stderr, "quintaro: cannot show the message box %s: %s\n", box.c_str(),
                     std::strerror(errno));
    }
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (CommandLine::Refused(argc, argv)) {
        return CommandLine::MisuseExitCode;
    }
    if (CommandLine::Answered(argc, argv, kUsage, QUINTARO_VERSION)) {
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    ProgramName = argc > 0 ? argv[0] : nullptr;
    const std::filesystem::path here = Here(ProgramName);
    const std::string game = (here / QUINTARO_LAUNCHER_TO_GAME).lexically_normal().string();

    DataFolder::TFailure failure;
    const auto folder =
        DataFolder::Locate(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), failure);
    if (!folder || !DataFolder::Prepare(*folder, failure)) {
        return Fail(failure);
    }
    // The copies an earlier version made would hide the installed files from the game,
    // which reads them from its own folder and from the installation's data folder.
    const std::vector<std::string> installed = {
        std::filesystem::path(game).parent_path().string(),
        (here / QUINTARO_LAUNCHER_TO_DATA).lexically_normal().string()};
    DataFolder::RemoveOldCopies(*folder, installed, DataFolder::ShippedBefore);
    if (::chdir(folder->c_str()) != 0) {
        return Fail({*folder, std::strerror(errno)});
    }
    // The game is told its own path as its name, as a shell's exec would.
    std::vector<char *> args(argv, argv + argc);
    args[0] = const_cast<char *>(game.c_str());
    args.push_back(nullptr);
    ::execv(game.c_str(), args.data());
    return Fail({game, std::string("the game cannot be started: ") + std::strerror(errno)});
}
