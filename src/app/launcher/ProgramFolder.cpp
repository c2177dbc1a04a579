// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ProgramFolder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

// The folder part of an absolute path.
std::string FolderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    // A slash at index 0 is the path's only one, so "/quintaro" gives "/" and not an empty string;
    // "/usr/bin/quintaro" gives "/usr/bin".
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// path made absolute against the current folder; empty when that cannot be read.
std::string Absolute(const std::string &path) {
    // front() needs a non-empty path; ProgramFolder returns before this call when the name is
    // empty.
    if (path.front() == '/') {
        return path;
    }
    std::vector<char> here(PATH_MAX);
    if (::getcwd(here.data(), here.size()) == nullptr) {
        return std::string();
    }
    return std::string(here.data()) + '/' + path;
}

} // namespace

std::string ProgramFolder(const char *argv0) {
    std::vector<char> self(PATH_MAX);
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink adds no terminating zero and cuts a longer target without an error, so a result
    // that fills the buffer counts as a failure and the name is tried instead.
    if (length > 0 && static_cast<std::size_t>(length) < self.size()) {
        return FolderOf(std::string(self.data(), static_cast<std::size_t>(length)));
    }
    const std::string name = argv0 ? argv0 : "";
    if (name.empty()) {
        return std::string();
    }
    if (name.find('/') != std::string::npos) {
        const std::string path = Absolute(name);
        return path.empty() ? path : FolderOf(path);
    }
    const char *path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    // The last entry ends at size(), which sets start to size() + 1 and ends the loop. An empty
    // PATH gives one round with an empty entry, skipped below.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        // Empty and relative entries are passed over, since the result must be absolute.
        if (!folder.empty() && folder.front() == '/' &&
            ::access((folder + '/' + name).c_str(), X_OK) == 0) {
            return folder;
        }
        start = end + 1;
    }
    return std::string();
}
