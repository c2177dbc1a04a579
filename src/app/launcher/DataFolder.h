// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The installed game reads its pictures and cues from, and keeps its roster in, the
// folder it is started in; the launcher gives each player a folder of their own and fills
// it from the installed files. Plain C++: the launcher needs a window only to tell the
// player what went wrong.
namespace DataFolder {

// What stopped the launcher: the folder concerned and why, as a person can read it.
struct TFailure {
    std::string Folder;
    std::string Reason;
};

// The player's data folder: $XDG_DATA_HOME/quintaro, or ~/.local/share/quintaro when
// XDG_DATA_HOME is unset, empty or relative (as the XDG base directory rules say).
// Either argument may be null (the variable is not set). Fails when HOME is needed and
// not set.
std::optional<std::string> Locate(const char *xdgDataHome, const char *home, TFailure &failure);

// Makes `folder` with its parents, then copies into it every file of `required` and
// every file of `optional` that `installed` holds and the folder does not; files already
// there are kept as they are. A copy goes under a scratch name first, so an interrupted
// one never passes for the whole file at the next start. A missing `optional` file is
// skipped; a missing `required` one is a failure.
bool Fill(const std::string &folder, const std::string &installed,
          const std::vector<std::string> &required, const std::vector<std::string> &optional,
          TFailure &failure);

// The text the player sees when `failure` stops the game from starting.
std::string Message(const TFailure &failure);

} // namespace DataFolder
