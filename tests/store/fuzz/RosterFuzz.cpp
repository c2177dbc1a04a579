// Quintaro - a dice game. MIT licence, see LICENSE.
// Fuzz target for the roster readers and rebuilds: any bytes as PlayRec.inf give whole
// records or a clear EInOutError, never a read outside the data. The input is the
// roster itself; its last byte also picks the buffer size and, sometimes, a system
// step to fail. The rebuilds are checked against a plain model of the file format.

#include "FaultPlan.h"
#include "KeepRule.h"
#include "NameList.h"
#include "PlayerFile.h"
#include "RecordFile.h"
#include "RosterCodec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

void Check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "roster fuzz: %s\n", what);
        std::abort();
    }
}

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const char *path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    Check(bool(out), "cannot write the input file");
}

// The model: whole 36-byte records, as the tests' own codec reads them, with their bytes.
struct TModelRec {
    std::string Bytes; // all 36
    std::string Name;
    std::int32_t Score;
};

std::vector<TModelRec> Model(const std::uint8_t *data, std::size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    std::vector<TModelRec> recs;
    std::size_t off = 0;
    for (auto &[name, score] : RosterCodec::Decode(std::string_view(bytes, size))) {
        recs.push_back({std::string(bytes + off, 36), std::move(name), score});
        off += 36;
    }
    return recs;
}

std::string Join(const std::vector<TModelRec> &recs) {
    std::string s;
    for (const TModelRec &r : recs)
        s += r.Bytes;
    return s;
}

void SetScore(TModelRec &r, std::int32_t score) {
    std::uint32_t u;
    std::memcpy(&u, &score, 4);
    for (int i = 0; i < 4; ++i)
        r.Bytes[std::size_t(32 + i)] = char((u >> (8 * i)) & 0xFF);
    r.Score = score;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/roster-fuzz-XXXXXX";
    Check(::mkdtemp(dir.data()) != nullptr, "cannot make a directory");
    Check(::chdir(dir.c_str()) == 0, "cannot enter the directory");
    // Flushing to disk is real work but not the readers' or the model's business: skip
    // it so that the fuzzer gets through many more inputs.
    RecordFaults::SetHook([](RecordFaults::TStep step, const std::string &) {
        RecordFaults::TFault fault;
        fault.Skip = step == RecordFaults::TStep::Sync || step == RecordFaults::TStep::SyncDir;
        return fault;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::uint8_t control = size > 0 ? data[size - 1] : 0;
    const std::size_t bufferRecords = 1 + control % 4;
    const std::vector<TModelRec> model = Model(data, size);
    ::unlink(kScratchFileName);
    IOResult();

    // Decoding alone: every record re-encodes to its own bytes.
    for (const TModelRec &m : model) {
        const TPlayerRec rec =
            DecodePlayerRec(reinterpret_cast<const unsigned char *>(m.Bytes.data()));
        const TRecordBytes back = EncodePlayerRec(rec);
        Check(std::memcmp(back.data(), m.Bytes.data(), 36) == 0, "decode/encode changed a record");
        Check(rec.Name() == m.Name && rec.HighScore == m.Score, "decode disagrees with the model");
    }

    // The readers: every record whose name shows something is a player; one without a
    // name, or with one of only characters no name holds, is none.
    std::vector<TModelRec> players;
    for (const TModelRec &m : model)
        if (!IsBlankName(m.Name))
            players.push_back(m);
    WriteFile(kRosterFileName, data, size);
    TPlayerFiles files{bufferRecords};
    std::vector<std::string> names;
    LoadPlayerNames(files, [&](const std::string &n) { names.push_back(n); });
    Check(names.size() == players.size(), "LoadPlayerNames: wrong count");
    for (std::size_t i = 0; i < names.size(); ++i)
        Check(names[i] == players[i].Name, "LoadPlayerNames: wrong name");
    std::size_t seen = 0;
    ReadPlayerRecs([] {},
                   [&](const std::string &n, std::int32_t score) {
                       Check(seen < players.size() && n == players[seen].Name &&
                                 score == players[seen].Score,
                             "ReadPlayerRecs: wrong record");
                       ++seen;
                   },
                   {}, bufferRecords);
    Check(seen == players.size(), "ReadPlayerRecs: wrong count");
    Check(ReadFile(kRosterFileName) == std::string(reinterpret_cast<const char *>(data), size),
          "a reader changed the roster");

    // A rebuild, checked against the model, with a fault at some step now and then.
    // "Clear Selected" goes as the Players dialog makes it: over the list the roster
    // loads into, with some rows removed, some renamed longer (a name typed past 30
    // bytes) and some record hints gone wrong (the roster changed behind the list).
    TNameList list;
    LoadPlayerNames(files, list);
    Check(list.Size() == players.size(), "LoadPlayerNames: wrong count in the list");
    TNameList rows;
    std::vector<bool> removed;
    std::vector<std::string> listed; // the names of the rows that stay
    for (std::size_t row = 0; row < list.Size(); ++row) {
        const std::string &bytes = players[row].Bytes;
        std::string name(list.Name(row));
        Check(name == players[row].Name, "LoadPlayerNames: wrong name in the list");
        // Taken from the score's bytes and the row, so that two records of one name can
        // differ.
        const unsigned pick = unsigned(std::uint8_t(bytes[32])) ^ unsigned(row);
        if (pick & 2)
            name += "xx";
        std::uint32_t hint = list.Record(row);
        if (pick & 4)
            hint = pick & 8 ? TNameList::kNoRecord : hint ^ std::uint32_t(bytes[33] & 7);
        rows.Append(name, hint);
        removed.push_back(pick & 1);
        if (!removed.back())
            listed.push_back(name);
    }
    std::vector<TCardResult> cards;
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (model[i].Bytes[3] & 1)
            cards.emplace_back(model[i].Name, model[i].Score ^ std::int32_t(model[i].Bytes[4]));
    }
    std::vector<TModelRec> expected;
    const bool keep = control & 0x80;
    for (TModelRec m : model) {
        if (IsBlankName(m.Name)) {
            expected.push_back(m); // no player: copied through by both rebuilds
        } else if (keep) {
            bool listedName = false;
            for (const std::string &l : listed)
                listedName = listedName || l.substr(0, 30) == m.Name;
            if (listedName)
                expected.push_back(m);
        } else {
            for (const TCardResult &c : cards) {
                if (c.first == m.Name && c.second > m.Score) {
                    SetScore(m, c.second);
                    break;
                }
            }
            expected.push_back(m);
        }
    }
    const std::string before(reinterpret_cast<const char *>(data), size);
    const std::string after = Join(expected);
    const long failAt = (control >> 2) % 32; // 0: no fault
    bool failed = false;
    {
        RecordFaults::TFaultPlan plan(failAt == 0 ? -1 : failAt, EIO);
        try {
            if (keep)
                KeepRule::ClearSelected(files, rows, removed);
            else
                UpdateHighScores(cards, bufferRecords);
        } catch (const EInOutError &e) {
            failed = true;
            Check(plan.Fired() && e.ErrorCode() == 1000 + EIO, "an error that was not injected");
            Check(std::string(e.what()) == "I/O error " + std::to_string(1000 + EIO),
                  "wrong message");
        }
    }
    const std::string now = ReadFile(kRosterFileName);
    if (failed)
        Check(now == before || now == after, "a failed rebuild left a mixture");
    else
        Check(now == after, "the rebuild disagrees with the model");
    return 0;
}
