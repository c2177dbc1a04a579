// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// Helpers shared by the roster tests: whole-file reads and writes, rosters built from
// (name, score) pairs, and a way to make the roster read-only that works for root; the
// fresh folder and store state per case are RosterCase's.

#include "FaultPlan.h"
#include "KeepRule.h"
#include "PlayerFile.h"
#include "RecordFile.h"
#include "RosterCase.h"
#include "RosterCodec.h"

#include <QTest>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// "Clear Selected" of p1, p4 and p5 over SevenPlayers() as the Players dialog makes it,
// from its list as loaded: p0, p2, p3 and p6 stay. asked() runs when the rebuild asks
// for the keep test.
inline void ClearP1P4P5(TPlayerFiles &files, const std::function<void()> &asked = {}) {
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i)
        names.push_back("p" + std::to_string(i));
    TNameList list = KeepRule::LoadedList(names);
    const std::vector<bool> removed{false, true, false, false, true, true, false};
    KeepRule::ClearSelected(files, list, removed, asked);
}

inline bool SetImmutable(const std::string &path, bool on) {
    return RosterCase::SetImmutable(path.c_str(), on);
}

using RosterCase::TScratchDir;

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
