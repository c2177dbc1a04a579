// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// Helpers shared by the roster tests: a fresh current directory and store state per
// case, whole-file reads and writes, rosters built from (name, score) pairs, and a way
// to make the roster read-only that works for root.

#include "FaultPlan.h"
#include "PlayerFile.h"
#include "RecordFile.h"
#include "RosterCodec.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoreTest {

using TBytes = std::string;
using TEntry = RosterCodec::TRec;

inline TBytes ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline void WriteBytes(const std::string &path, const TBytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline TBytes RecordBytes(const TPlayerRec &rec) {
    const TRecordBytes b = EncodePlayerRec(rec);
    return TBytes(reinterpret_cast<const char *>(b.data()), b.size());
}

// The roster's bytes, made and read by the tests' own codec.
inline TBytes Roster(const std::vector<TEntry> &entries) {
    return RosterCodec::Encode(entries);
}

// The whole records of a file's bytes (a short tail is no record).
inline std::vector<TEntry> Entries(const TBytes &bytes) {
    return RosterCodec::Decode(bytes);
}

// A roster of seven players, p0 to p6, with the scores 100 to 106.
inline TBytes SevenPlayers() {
    std::vector<TEntry> entries;
    for (int i = 0; i < 7; ++i)
        entries.emplace_back("p" + std::to_string(i), 100 + i);
    return Roster(entries);
}

// The file's immutable attribute (chattr +i / -i). False when the file system or the
// user cannot set it.
inline bool SetImmutable(const std::string &path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A fresh, empty current directory for one test case; the old one is restored and the
// directory removed at the end.
class TScratchDir {
public:
    TScratchDir() : Previous(QDir::currentPath()) {
        QVERIFY(Dir.isValid());
        QVERIFY(QDir::setCurrent(Dir.path()));
    }
    ~TScratchDir() {
        for (const char *name : {kRosterFileName, kScratchFileName})
            SetImmutable(name, false); // a test may have left the flag on
        QDir::setCurrent(Previous);
    }
    QString Path() const { return Dir.path(); }

private:
    QString Previous;
    QTemporaryDir Dir;
};

// One test case's store: a fresh current directory, no I/O error code left pending by an
// earlier case, and at the end the record buffers back at their default size.
class TStoreCase {
public:
    TStoreCase() { IOResult(); }
    ~TStoreCase() { SetRecordBufferSize(kDefaultBufferRecords); }
    TStoreCase(const TStoreCase &) = delete;
    TStoreCase &operator=(const TStoreCase &) = delete;
    QString Path() const { return Dir.Path(); }

private:
    TScratchDir Dir;
};

// Runs f and gives the code of the EInOutError it raised, or 0 when it raised none.
template <typename F> int CodeOf(F &&f) {
    try {
        f();
    } catch (const EInOutError &e) {
        return e.ErrorCode();
    }
    return 0;
}

} // namespace StoreTest
