// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The installed game keeps its roster in the folder it is started in and reads its
// pictures and cues from its installation; the launcher gives each player a folder of
// their own. Plain C++: the launcher needs a window only to tell the player what went
// wrong.
namespace DataFolder {

// What stopped the launcher: the folder concerned and why, as a person can read it.
struct TFailure {
    std::string Folder;
    std::string Reason;
};

// A file as a version of the game shipped it.
struct TShippedFile {
    const char *Name;
    std::uintmax_t Size;
    const char *Sha256; // lower-case hexadecimal
};

// Every picture and cue that an earlier version copied into the data folder, as it
// shipped it. Those versions copied once and never again, so the copies would hide
// every later change to the installed files.
extern const std::vector<TShippedFile> ShippedBefore;

// The player's data folder: $XDG_DATA_HOME/quintaro, or ~/.local/share/quintaro when
// XDG_DATA_HOME is unset, empty or relative (as the XDG base directory rules say).
// Either argument may be null (the variable is not set). Fails when HOME is needed and
// not set.
std::optional<std::string> Locate(const char *xdgDataHome, const char *home, TFailure &failure);

// Makes `folder` with its parents. False with the reason in `failure`.
bool Prepare(const std::string &folder, TFailure &failure);

// Removes from `folder` every plain file that is byte for byte one of `shipped` under
// the same name, when the installation holds its own file of that name in one of the
// folders `installed` (those the game reads its pictures and cues from) and the copy is
// not that very file. The data folder may be the installation's folder, or reach it
// through a link or a mount: its files are then the installed ones, told by their
// device and inode, and stay. A file changed since, a link, or one of another name
// stays too, since the game then takes it before the installed one. Returns the names
// removed. A file that cannot be read, compared or removed stays, and the game takes it before the
// installed one as it takes any file of the data folder.
std::vector<std::string> RemoveOldCopies(const std::string &folder,
                                         const std::vector<std::string> &installed,
                                         const std::vector<TShippedFile> &shipped);

// The text the player sees when `failure` stops the game from starting.
std::string Message(const TFailure &failure);

} // namespace DataFolder
