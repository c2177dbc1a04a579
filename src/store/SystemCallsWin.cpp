// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The record layer's system calls on Windows: the same table and the same rules as on
// POSIX systems (SystemCalls.h), with every entry made of Windows' own file API. A
// descriptor is the index of a handle in a table of this unit's own; a failure sets
// errno to the POSIX error of the same cause, so the layer reports the same I/O error on
// either system (Windows' error numbers 2 to 5 are the runtime's codes of the same name).
// Paths are UTF-8, as the game hands them over, and reach Windows as UTF-16.
#include "SystemCalls.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <windows.h>

namespace SystemCalls {
namespace {

struct TSlot {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    bool Folder = false;
    // How it was opened, to open it again after a rename over its file.
    std::wstring Path;
    DWORD Access = 0;
    // Its file was replaced and could not be opened again: every call fails.
    bool Lost = false;
};

std::mutex SlotsLock;
std::vector<TSlot> Slots;

bool InUse(const TSlot &slot) {
    return slot.Handle != INVALID_HANDLE_VALUE || slot.Lost;
}

int AddSlot(HANDLE handle, bool folder, const std::wstring &path, DWORD access) {
    std::lock_guard<std::mutex> hold(SlotsLock);
    const TSlot slot{handle, folder, path, access, false};
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        if (!InUse(Slots[i])) {
            Slots[i] = slot;
            return static_cast<int>(i);
        }
    }
    if (Slots.size() >= static_cast<std::size_t>(INT_MAX)) {
        return -1;
    }
    Slots.push_back(slot);
    return static_cast<int>(Slots.size() - 1);
}

// The slot of a descriptor; false (with errno set) for none, or for one whose file
// could not be opened again.
bool FindSlot(int fd, TSlot &slot) {
    std::lock_guard<std::mutex> hold(SlotsLock);
    if (fd < 0 || static_cast<std::size_t>(fd) >= Slots.size() ||
        !InUse(Slots[static_cast<std::size_t>(fd)])) {
        errno = EBADF;
        return false;
    }
    slot = Slots[static_cast<std::size_t>(fd)];
    if (slot.Lost) {
        errno = EIO;
        return false;
    }
    return true;
}

// Frees the slot; false when the descriptor names none.
bool TakeSlot(int fd, HANDLE &handle) {
    std::lock_guard<std::mutex> hold(SlotsLock);
    if (fd < 0 || static_cast<std::size_t>(fd) >= Slots.size() ||
        !InUse(Slots[static_cast<std::size_t>(fd)])) {
        return false;
    }
    handle = Slots[static_cast<std::size_t>(fd)].Handle;
    Slots[static_cast<std::size_t>(fd)] = TSlot();
    return true;
}

// Windows' identity of a file: its volume and its number there.
struct TFileId {
    DWORD Volume = 0;
    DWORD High = 0;
    DWORD Low = 0;
    bool operator==(const TFileId &o) const {
        return Volume == o.Volume && High == o.High && Low == o.Low;
    }
};

bool IdOf(HANDLE handle, TFileId &id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool IdOf(const std::wstring &path, TFileId &id) {
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = IdOf(handle, id);
    CloseHandle(handle);
    return known;
}

// The path as Windows takes it; false for bytes that are not UTF-8, which name no file.
bool Widen(const char *path, std::wstring &wide) {
    const int length = static_cast<int>(std::strlen(path));
    wide.clear();
    if (length == 0) {
        return true;
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, length, nullptr, 0);
    if (n <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, length, wide.data(), n);
    return true;
}

// Windows reports a missing folder and a file where a folder is expected alike; POSIX
// tells them apart (ENOENT, ENOTDIR). A part of the path that exists as a file is the
// second case.
bool FileInPath(const std::wstring &path) {
    std::wstring part = path;
    for (;;) {
        const std::size_t cut = part.find_last_of(L"/\\");
        if (cut == std::wstring::npos || cut == 0) {
            return false;
        }
        part.resize(cut);
        const DWORD attributes = GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        }
    }
}

// The POSIX error of the same cause as Windows' error.
int ErrnoFor(DWORD error, const std::wstring *path = nullptr) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_PATH_NOT_FOUND:
        return path && FileInPath(*path) ? ENOTDIR : ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_QUOTA:
        return EDQUOT;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
        return EINVAL;
    default:
        return EIO;
    }
}

int FailWith(int err) {
    errno = err;
    return -1;
}

int FailWithLastError(const std::wstring *path = nullptr) {
    return FailWith(ErrnoFor(GetLastError(), path));
}

int OpenFile(const char *path, int flags, mode_t) {
    std::wstring wide;
    if (!Widen(path, wide)) {
        return FailWith(ENOTDIR);
    }
    // Every handle shares reading, writing and deleting with others, as a POSIX
    // descriptor does: the scratch file is renamed over a roster another handle holds
    // open. Only another program that opens the file with no sharing keeps the game out.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const bool folder = (flags & O_DIRECTORY) != 0;
    if (folder) {
        const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return FailWithLastError(&wide);
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle, &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            CloseHandle(handle);
            return FailWith(ENOTDIR);
        }
        const int fd = AddSlot(handle, true, wide, GENERIC_READ);
        if (fd < 0) {
            CloseHandle(handle);
            return FailWith(EMFILE);
        }
        return fd;
    }
    DWORD access = GENERIC_READ;
    switch (flags & O_ACCMODE) {
    case O_WRONLY:
        access = GENERIC_WRITE;
        break;
    case O_RDWR:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        break;
    }
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL)) {
        disposition = CREATE_NEW;
    } else if ((flags & O_CREAT) && (flags & O_TRUNC)) {
        disposition = CREATE_ALWAYS;
    } else if (flags & O_CREAT) {
        disposition = OPEN_ALWAYS;
    } else if (flags & O_TRUNC) {
        disposition = TRUNCATE_EXISTING;
    }
    const HANDLE handle = CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailWithLastError(&wide);
    }
    const int fd = AddSlot(handle, false, wide, access);
    if (fd < 0) {
        CloseHandle(handle);
        return FailWith(EMFILE);
    }
    return fd;
}

int CloseFile(int fd) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!TakeSlot(fd, handle)) {
        return FailWith(EBADF);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return 0; // its file was replaced and it could not be opened again
    }
    return CloseHandle(handle) ? 0 : FailWithLastError();
}

int SyncFile(int fd) {
    TSlot slot;
    if (!FindSlot(fd, slot)) {
        return -1;
    }
    // A folder handle cannot be flushed on Windows, and needs no flush: the rename into
    // it is made with MOVEFILE_WRITE_THROUGH, which returns once it is on the disk.
    if (slot.Folder) {
        return 0;
    }
    return FlushFileBuffers(slot.Handle) ? 0 : FailWithLastError();
}

int StatFile(int fd, struct stat *st) {
    TSlot slot;
    if (!FindSlot(fd, slot)) {
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(slot.Handle, &info)) {
        return FailWithLastError();
    }
    std::memset(st, 0, sizeof *st);
    st->st_size = static_cast<decltype(st->st_size)>(
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // Windows keeps one permission of the file's own: whether it may be written.
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    st->st_mode =
        static_cast<mode_t>((folder ? S_IFDIR | 0777 : S_IFREG | 0666) & ~(readOnly ? 0222 : 0));
    st->st_nlink = static_cast<decltype(st->st_nlink)>(info.nNumberOfLinks);
    return 0;
}

int ChmodFile(int fd, mode_t mode) {
    TSlot slot;
    if (!FindSlot(fd, slot)) {
        return -1;
    }
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(slot.Handle, FileBasicInfo, &basic, sizeof basic)) {
        return FailWithLastError();
    }
    const DWORD attributes = basic.FileAttributes;
    DWORD wanted = (mode & 0200) ? attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)
                                 : attributes | FILE_ATTRIBUTE_READONLY;
    if (wanted == attributes) {
        return 0;
    }
    if (wanted == 0) {
        wanted = FILE_ATTRIBUTE_NORMAL;
    }
    // Zero times leave the file's times as they are.
    FILE_BASIC_INFO change = {};
    change.FileAttributes = wanted;
    return SetFileInformationByHandle(slot.Handle, FileBasicInfo, &change, sizeof change)
               ? 0
               : FailWithLastError();
}

int TruncateFile(int fd, off_t length) {
    TSlot slot;
    if (!FindSlot(fd, slot)) {
        return -1;
    }
    if (length < 0) {
        return FailWith(EINVAL);
    }
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(slot.Handle, at, nullptr, FILE_BEGIN) || !SetEndOfFile(slot.Handle)) {
        return FailWithLastError();
    }
    return 0;
}

int DeleteNamed(const char *path) {
    std::wstring wide;
    if (!Widen(path, wide)) {
        return FailWith(ENOTDIR);
    }
    return DeleteFileW(wide.c_str()) ? 0 : FailWithLastError(&wide);
}

// Windows replaces no file that is open, not even one whose every handle shares deleting.
// The game's own handles on the file that is replaced are therefore closed for the
// rename and opened again afterwards (on the new file when it succeeded): the rename
// itself stays one atomic step, and only another program's handle can make it fail.
std::vector<std::size_t> CloseOwnHandlesOn(const std::wstring &path) {
    std::vector<std::size_t> parked;
    TFileId target;
    if (!IdOf(path, target)) {
        return parked;
    }
    std::lock_guard<std::mutex> hold(SlotsLock);
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        TFileId id;
        if (Slots[i].Handle != INVALID_HANDLE_VALUE && !Slots[i].Folder &&
            IdOf(Slots[i].Handle, id) && id == target) {
            CloseHandle(Slots[i].Handle);
            Slots[i].Handle = INVALID_HANDLE_VALUE;
            Slots[i].Lost = true;
            parked.push_back(i);
        }
    }
    return parked;
}

void ReopenOwnHandles(const std::vector<std::size_t> &parked) {
    std::lock_guard<std::mutex> hold(SlotsLock);
    for (const std::size_t i : parked) {
        TSlot &slot = Slots[i];
        const HANDLE handle = CreateFileW(slot.Path.c_str(), slot.Access,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            slot.Handle = handle;
            slot.Lost = false;
        }
    }
}

int RenameNamed(const char *from, const char *to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!Widen(from, wideFrom) || !Widen(to, wideTo)) {
        return FailWith(ENOTDIR);
    }
    // Replaces the target whole, and returns once the change is on the disk.
    constexpr DWORD how = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    BOOL moved = MoveFileExW(wideFrom.c_str(), wideTo.c_str(), how);
    DWORD error = moved ? ERROR_SUCCESS : GetLastError();
    if (!moved && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)) {
        const std::vector<std::size_t> parked = CloseOwnHandlesOn(wideTo);
        if (!parked.empty()) {
            moved = MoveFileExW(wideFrom.c_str(), wideTo.c_str(), how);
            error = moved ? ERROR_SUCCESS : GetLastError();
            ReopenOwnHandles(parked);
        }
    }
    if (!moved) {
        const bool fromMissing = GetFileAttributesW(wideFrom.c_str()) == INVALID_FILE_ATTRIBUTES;
        return FailWith(ErrnoFor(error, fromMissing ? &wideFrom : &wideTo));
    }
    return 0;
}

OVERLAPPED At(off_t offset) {
    OVERLAPPED at = {};
    const auto where = static_cast<std::uint64_t>(offset);
    at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    return at;
}

// One transfer moves at most what a DWORD counts; the layer goes on where it stopped.
DWORD Chunk(std::size_t count) {
    return count > 0x40000000u ? DWORD(0x40000000u) : static_cast<DWORD>(count);
}

ssize_t ReadFileAt(int fd, void *buf, std::size_t count, off_t offset) {
    TSlot slot;
    if (!FindSlot(fd, slot)) {
        return -1;
    }
    if (offset < 0) {
        return FailWith(EINVAL);
    }
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (!ReadFile(slot.Handle, buf, Chunk(count), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) {
            return 0;
        }
        return FailWithLastError();
    }
    return static_cast<ssize_t>(got);
}

ssize_t WriteFileAt(int fd, const void *buf, std::size_t count, off_t offset) {
    TSlot slot;
    if (!FindSlot(fd, slot)) {
        return -1;
    }
    if (offset < 0) {
        return FailWith(EINVAL);
    }
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    if (!WriteFile(slot.Handle, buf, Chunk(count), &put, &at)) {
        return FailWithLastError();
    }
    return static_cast<ssize_t>(put);
}

const TTable kRealCalls = {
    OpenFile,     CloseFile,   SyncFile,    StatFile,   ChmodFile,
    TruncateFile, DeleteNamed, RenameNamed, ReadFileAt, WriteFileAt,
};

} // namespace

const TTable &Defaults() {
    return kRealCalls;
}

} // namespace SystemCalls
