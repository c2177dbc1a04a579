// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// Hands every whole record from the roster's position on to onRecords as runs of
// 36-byte encodings that lie in the read-ahead (see TRecordFile::ReadRun).
template <typename TOnRecords> void ForEachRun(TRecordFile &roster, TOnRecords &&onRecords) {
    const unsigned char *records;
    while (!roster.AtEnd()) {
        const std::size_t count = roster.ReadRun(records);
        onRecords(records, count);
    }
}

// Copies n bytes, at most 32, as two fixed-size moves that may overlap: names are short,
// and a call of memcpy for each would cost more than the move.
inline void CopyShort(char *to, const char *from, std::size_t n) {
    if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The strings a reader hands its names on in: one per name length, made once, so that
// handing a name on copies its bytes and never allocates or changes a string's size.
class TNameStrings {
public:
    TNameStrings() {
        for (std::size_t length = 0; length <= kMaxNameLength; ++length)
            Strings[length].assign(length, '\0');
    }
    const std::string &Of(const unsigned char *record) {
        std::string &name = Strings[EncodedNameSize(record)];
        CopyShort(name.data(), EncodedName(record), name.size());
        return name;
    }

private:
    std::array<std::string, kMaxNameLength + 1> Strings;
};

// A record without a name is no player: a power cut while the roster grew can leave one
// of zeros where a new record was to go. Nor is one whose name shows nothing (NUL bytes,
// invisible characters), which no one could type or tell from a blank. Readers pass
// over them; the rebuilds copy them through as they are, since they never decide
// anything about a record nobody listed.
inline bool IsPlayer(const unsigned char *record) {
    return !IsBlankName(EncodedNameView(record));
}

// What a rebuild does with a roster record.
enum class TFate { Keep, Drop, Replace };

// Copies the roster from its position to the scratch file as fateOf(record, changed)
// decides: a record kept goes as it was read, a replaced one as changed. Kept records
// that follow each other in the read-ahead are written as one run.
template <typename TFateOf>
void CopyRecords(TRecordFile &roster, TRecordFile &scratch, TFateOf &&fateOf) {
    TPlayerRec changed;
    ForEachRun(roster, [&](const unsigned char *records, std::size_t count) {
        const unsigned char *run = records;
        std::size_t runCount = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char *record = records + i * kRecordSize;
            const TFate fate = fateOf(record, changed);
            if (fate == TFate::Keep) {
                if (runCount == 0)
                    run = record;
                ++runCount;
                continue;
            }
            scratch.WriteRun(run, runCount);
            runCount = 0;
            if (fate == TFate::Replace)
                scratch.Write(changed);
        }
        scratch.WriteRun(run, runCount);
    });
}

} // namespace

namespace {

// LoadPlayerNames with onRecords(records, count, firstRecord) for each run of records
// read, and reserve(records) once the roster is open and its size known.
template <typename TReserve, typename TOnRecords>
void LoadRecords(TPlayerFiles &files, TReserve &&reserve, TOnRecords &&onRecords) {
    TRecordFile &roster = files.Roster;
    roster.Bind(kRosterFileName);

    // The probe: an unchecked open and close. The roster is created only when it is
    // missing; any other failure is raised, so a passing fault (too many open files for
    // a moment, say) never cuts an existing roster to 0 bytes. A roster that could not
    // be created anyway (read-only, a directory) gives the message the create would.
    roster.Open(TIoCheck::Unchecked);
    const int openCode = IOResult();
    roster.Close(TIoCheck::Unchecked);
    const int closeCode = IOResult();

    if (openCode == kIoFileNotFound) {
        roster.Create();
        // The new name in the folder is made durable at once: otherwise a power cut could
        // take the roster away with every player added to it in this session.
        roster.Flush();
        SyncDirectoryOf(roster.FileName());
    } else {
        if (openCode != 0 || closeCode != 0)
            throw EInOutError(openCode != 0 ? openCode : closeCode);
        roster.Open();
        if (!roster.AtEnd())
            reserve(static_cast<std::size_t>(roster.KnownSize()) / kRecordSize);
        std::int64_t first = 0;
        ForEachRun(roster, [&](const unsigned char *records, std::size_t count) {
            onRecords(records, count, first);
            first += static_cast<std::int64_t>(count);
        });
    }
    roster.Close();
}

} // namespace

void LoadPlayerNames(TPlayerFiles &files, const std::function<void(const std::string &)> &onName) {
    TNameStrings names;
    LoadRecords(
        files, [](std::size_t) {},
        [&](const unsigned char *records, std::size_t count, std::int64_t) {
            for (std::size_t i = 0; i < count; ++i)
                if (IsPlayer(records + i * kRecordSize))
                    onName(names.Of(records + i * kRecordSize));
        });
}

void LoadPlayerNames(TPlayerFiles &files, TNameList &names) {
    std::optional<TNameList::TPagesAhead> ahead;
    LoadRecords(
        files,
        // A name takes at most 30 bytes; pages reserved and never written cost nothing.
        // Some room is left for the names added during the run, so that the first of them
        // does not move the whole list.
        [&](std::size_t records) {
            const std::size_t room = records + records / 64 + 256;
            names.Reserve(room, room * kMaxNameLength);
            ahead.emplace(names);
        },
        [&](const unsigned char *records, std::size_t count, std::int64_t first) {
            names.AppendRecords(records, count, static_cast<std::uint64_t>(first));
            if (ahead)
                ahead->Appended();
        });
}

void OpenPlayerFile(TPlayerFiles &files) {
    files.Roster.Open();
    files.Roster.Seek(0);
}

std::int64_t AppendPlayer(TPlayerFiles &files, const std::optional<std::string> &name) {
    TRecordFile &roster = files.Roster;
    roster.Open();
    if (!name) {
        roster.Close();
        return -1;
    }
    // The records are read past unlooked at: the position ends at record n, before any
    // short tail.
    ForEachRun(roster, [](const unsigned char *, std::size_t) {});
    // A short tail is cut away, and the cut made durable, before the file grows: a file
    // system may make the new size lasting before the new bytes, and the tail's old
    // bytes with zeros after them could then read as a player nobody added. Once the
    // tail is gone, such a cut leaves at worst a record of zeros, which is no player.
    if (roster.KnownSize() > roster.Position()) {
        roster.Truncate();
        roster.Flush();
    }
    const std::int64_t record = roster.Position() / static_cast<std::int64_t>(kRecordSize);
    roster.Write(TPlayerRec::FromName(*name));
    // On disk before the dialog lists the new player: once the append has returned, a
    // power cut loses no player the game has shown.
    roster.Flush();
    roster.Close();
    return record;
}

void ClearPlayers(TPlayerFiles &files) {
    files.Roster.Create();
    // On disk before the dialog shows an empty list: a power cut after the clear has
    // returned brings no player back.
    files.Roster.Flush();
    files.Roster.Close();
}

void ReplaceRosterWithScratch(TRecordFile &roster, TRecordFile &scratch) {
    // Flushed first: a scratch name that is not a plain file (a test puts /dev/full
    // there) fails before anything is done to the file behind it.
    scratch.Flush();
    scratch.CopyModeFrom(roster);
    roster.Close();
    scratch.Close();
    scratch.Rename(roster.FileName());
    SyncDirectoryOf(roster.FileName());
}

void KeepListedPlayers(TPlayerFiles &files, const std::function<TKeepTest()> &removeSelected) {
    TRecordFile &roster = files.Roster;
    TRecordFile &scratch = files.Scratch;
    scratch.Bind(kScratchFileName);
    scratch.Create();
    // The roster is opened for reading and writing before anything is read, so a roster
    // that cannot be written fails here with "File access denied" and stays as it was.
    roster.Open();

    const TKeepTest keeps = removeSelected();
    roster.Seek(0);
    std::int64_t record = 0;
    std::int64_t written = 0;
    CopyRecords(roster, scratch, [&](const unsigned char *bytes, TPlayerRec &) {
        const std::int64_t number = record++;
        if (IsPlayer(bytes) && !keeps(number, EncodedNameView(bytes), written))
            return TFate::Drop;
        ++written;
        return TFate::Keep;
    });
    ReplaceRosterWithScratch(roster, scratch);
}

void ReadPlayerRecs(const std::function<void()> &prepare,
                    const std::function<void(const std::string &, std::int32_t)> &onRecord,
                    const std::function<void()> &onFailedRead, std::size_t bufferRecords) {
    TRecordFile roster(bufferRecords);
    roster.Bind(kRosterFileName);
    roster.Open();
    roster.Seek(0);
    prepare();
    TNameStrings names;
    const unsigned char *records;
    while (!roster.AtEnd()) {
        std::size_t count;
        try {
            count = roster.ReadRun(records);
        } catch (const EInOutError &) {
            if (onFailedRead)
                onFailedRead();
            throw;
        }
        for (std::size_t i = 0; i < count; ++i, records += kRecordSize)
            if (IsPlayer(records))
                onRecord(names.Of(records), EncodedHighScore(records));
    }
    roster.Close();
}

void TPlayerRows::Load(const std::function<void()> &prepare,
                       const std::function<void()> &onFailedRead) {
    Players = 0;
    PlayersBeforeGap.clear();
    Block = nullptr;
    BlockCount = 0;
    Roster.Bind(kRosterFileName);
    Roster.Open();
    Roster.Seek(0);
    prepare();
    const unsigned char *records;
    while (!Roster.AtEnd()) {
        std::size_t count;
        try {
            count = Roster.ReadRun(records);
        } catch (const EInOutError &) {
            if (onFailedRead)
                onFailedRead();
            throw;
        }
        std::size_t players = 0;
        for (std::size_t i = 0; i < count; ++i, records += kRecordSize) {
            if (IsPlayer(records)) {
                ++players;
            } else {
                PlayersBeforeGap.push_back(Players + players);
            }
        }
        Players += players;
    }
}

std::int64_t TPlayerRows::RecordOf(std::size_t row) const {
    // The gaps before the row's record are those with at most row players before them.
    const auto gaps = std::upper_bound(PlayersBeforeGap.begin(), PlayersBeforeGap.end(),
                                       static_cast<std::uint64_t>(row)) -
                      PlayersBeforeGap.begin();
    return static_cast<std::int64_t>(row) + static_cast<std::int64_t>(gaps);
}

bool TPlayerRows::Row(std::size_t row, std::string_view &name, std::int32_t &highScore) {
    if (row >= Players || !Roster.IsOpen())
        return false;
    const std::int64_t record = RecordOf(row);
    if (Block == nullptr || record < BlockFirst ||
        record >= BlockFirst + static_cast<std::int64_t>(BlockCount)) {
        // A code pending from elsewhere stays so; this read's own is dropped.
        const int pending = IOResult();
        Block = nullptr;
        Roster.Seek(record, TIoCheck::Unchecked);
        const unsigned char *records = nullptr;
        std::size_t count = 0;
        if (IOResult() == 0 && !Roster.AtEnd(TIoCheck::Unchecked) && IOResult() == 0)
            count = Roster.ReadRun(records, TIoCheck::Unchecked);
        IOResult();
        if (pending != 0)
            SetPendingIOCode(pending);
        if (count == 0)
            return false;
        Block = records;
        BlockFirst = record;
        BlockCount = count;
    }
    const unsigned char *bytes =
        Block + static_cast<std::size_t>(record - BlockFirst) * kRecordSize;
    name = EncodedNameView(bytes);
    highScore = EncodedHighScore(bytes);
    return true;
}

void UpdateHighScores(const std::vector<TCardResult> &cards, std::size_t bufferRecords) {
    // The totals of the cards of each name, in card order: a record looks its name up
    // once instead of going through every card.
    std::unordered_map<std::string_view, std::vector<std::int32_t>> totals;
    totals.reserve(cards.size());
    for (const TCardResult &card : cards)
        totals[StoredName(card.first)].push_back(card.second);

    TRecordFile scratch(bufferRecords);
    TRecordFile roster(bufferRecords);
    scratch.Bind(kScratchFileName);
    roster.Bind(kRosterFileName);
    scratch.Create();
    roster.Open();
    roster.Seek(0);
    // A record takes the first total of its name's cards that beats its high score.
    CopyRecords(roster, scratch, [&](const unsigned char *record, TPlayerRec &changed) {
        if (totals.empty() || !IsPlayer(record))
            return TFate::Keep;
        const auto cardTotals = totals.find(EncodedNameView(record));
        if (cardTotals == totals.end())
            return TFate::Keep;
        const std::int32_t stored = EncodedHighScore(record);
        for (const std::int32_t total : cardTotals->second) {
            if (total > stored) {
                DecodePlayerRec(record, changed);
                changed.HighScore = total;
                return TFate::Replace;
            }
        }
        return TFate::Keep;
    });
    ReplaceRosterWithScratch(roster, scratch);
}
