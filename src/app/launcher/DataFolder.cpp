// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFolder.h"

#include "Sha256.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace DataFolder {

std::optional<std::string> Locate(const char *xdgDataHome, const char *home, TFailure &failure) {
    std::string base;
    // A set but empty or relative value fails the test on its first character, so "data" falls
    // through to HOME just as an unset variable does.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else if (home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        failure = {"~/.local/share/quintaro", "HOME is not set"};
        return std::nullopt;
    }
    // "/srv/data//" becomes "/srv/data" before the name is added; the size test keeps a lone "/"
    // from being emptied.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/quintaro";
}

bool Prepare(const std::string &folder, TFailure &failure) {
    std::error_code error;
    // A folder that already exists sets no error here, so later starts pass through unchanged.
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        failure = {folder, error.message()};
        return false;
    }
    return true;
}

namespace {

// The file's digest; empty when it cannot be read whole.
std::string DigestOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    TSha256 hash;
    char buffer[16384];
    // The last read usually comes up short and fails, yet its bytes still count: 44144 bytes
    // arrive as 16384, 16384 and 11376, and the next read, with a count of 0, ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        hash.Add(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // The empty string equals no 64-digit digest, so RemoveOldCopies keeps a file whose reading
    // broke off.
    return in.bad() ? std::string() : hash.HexDigest();
}

// Whether the installation holds a file of `name` that is not the file at `copy`. A
// file whose identity cannot be told counts as the installation's own.
bool InstallationHoldsAnother(const fs::path &copy, const std::vector<std::string> &installed,
                              const char *name) {
    bool another = false;
    for (const std::string &folder : installed) {
        const fs::path theirs = fs::path(folder) / name;
        std::error_code error;
        if (!fs::exists(theirs, error)) {
            continue;
        }
        // Device and inode: one file under two paths (the same folder, a link to it, a
        // bind mount, a hard link) is one file.
        if (fs::equivalent(copy, theirs, error) || error) {
            return false;
        }
        another = true;
    }
    return another;
}

} // namespace

std::vector<std::string> RemoveOldCopies(const std::string &folder,
                                         const std::vector<std::string> &installed,
                                         const std::vector<TShippedFile> &shipped) {
    std::vector<std::string> removed;
    for (const TShippedFile &file : shipped) {
        const fs::path path = fs::path(folder) / file.Name;
        std::error_code error;
        // Another start may be sweeping the same folder: a file gone meanwhile is no
        // failure.
        if (!fs::is_regular_file(fs::symlink_status(path, error)) ||
            fs::file_size(path, error) != file.Size || error) {
            continue;
        }
        if (!InstallationHoldsAnother(path, installed, file.Name)) {
            continue;
        }
        if (DigestOf(path) == file.Sha256 && fs::remove(path, error)) {
            removed.push_back(file.Name);
        }
    }
    return removed;
}

std::string Message(const TFailure &failure) {
    return "Quintaro cannot prepare the folder it plays in, so the game cannot start.\n\nFolder: " +
           failure.Folder + "\nReason: " + failure.Reason;
}

} // namespace DataFolder
