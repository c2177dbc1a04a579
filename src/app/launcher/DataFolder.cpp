// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace DataFolder {

std::optional<std::string> Locate(const char *xdgDataHome, const char *home, TFailure &failure) {
    std::string base;
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else if (home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        failure = {"~/.local/share/quintaro", "HOME is not set"};
        return std::nullopt;
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/quintaro";
}

namespace {

// Copies one file unless the folder has it already. False with the reason in `failure`.
bool CopyMissing(const fs::path &from, const fs::path &to, TFailure &failure) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) {
        return true;
    }
    const fs::path part = to.parent_path() / ("." + to.filename().string() + ".part");
    if (fs::copy_file(from, part, fs::copy_options::overwrite_existing, error)) {
        fs::rename(part, to, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        failure = {to.parent_path().string(),
                   "copying " + to.filename().string() + ": " + error.message()};
        return false;
    }
    return true;
}

} // namespace

bool Fill(const std::string &folder, const std::string &installed,
          const std::vector<std::string> &required, const std::vector<std::string> &optional,
          TFailure &failure) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        failure = {folder, error.message()};
        return false;
    }
    const fs::path from(installed);
    const fs::path to(folder);
    for (const std::string &name : required) {
        if (!fs::exists(from / name, error)) {
            failure = {installed, name + " is missing from the installed game"};
            return false;
        }
        if (!CopyMissing(from / name, to / name, failure)) {
            return false;
        }
    }
    for (const std::string &name : optional) {
        if (fs::exists(from / name, error) && !CopyMissing(from / name, to / name, failure)) {
            return false;
        }
    }
    return true;
}

std::string Message(const TFailure &failure) {
    return "Quintaro cannot prepare the folder it plays in, so the game cannot start.\n\nFolder: " +
           failure.Folder + "\nReason: " + failure.Reason;
}

} // namespace DataFolder
