// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerFile.h"

#include "NameIndex.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// A name as the roster stores it: its first 30 bytes.
std::string_view StoredForm(const std::string &name) {
    return std::string_view(name.data(),
                            name.size() < kMaxNameLength ? name.size() : kMaxNameLength);
}

std::string_view NameOf(const unsigned char *encoded) {
    return std::string_view(EncodedName(encoded), EncodedNameSize(encoded));
}

// The strings a reader hands its names on in: one per name length, made once, and a
// record's name is copied into the one of its length. So handing on a name costs no
// allocation and no call into std::string, whose assign is most of a reader's time
// when the file is in the page cache.
class TNameStrings {
public:
    TNameStrings() {
        for (std::size_t length = 0; length <= kMaxNameLength; ++length)
            Strings[length].assign(length, '\0');
    }

    const std::string &Of(const unsigned char *encoded) {
        const std::size_t length = EncodedNameSize(encoded);
        std::string &name = Strings[length];
        CopyShort(&name[0], EncodedName(encoded), length);
        return name;
    }

private:
    // Copies n <= 32 bytes with two fixed-size copies that overlap in the middle, which
    // compile to a few moves where a memcpy of a varying size is a call.
    static void CopyShort(char *to, const char *from, std::size_t n) {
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

    std::array<std::string, kMaxNameLength + 1> Strings;
};

constexpr std::uint32_t kNotListed = TNameIndex::kAbsent;

// Where name stands first among the stored forms of listed, by going through the list.
std::uint32_t Scan(const std::vector<std::string> &listed, std::string_view name) {
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (StoredForm(listed[i]) == name)
            return static_cast<std::uint32_t>(i);
    return kNotListed;
}

// The keep test of KeepListedPlayers: is a record's name the stored form of a listed
// name? The list normally stands in file order with the removed names missing, so a
// record is first compared with the name after the last one matched. When that fails
// (a removed player, or a list in another order) the whole list is gone through, which
// is cheap next to building a hash index of a long list; only once those searches have
// gone through the list's length a few times over is the index built, so that the test
// stays linear in the roster and the list whatever their order.
class TKeepTest {
public:
    explicit TKeepTest(const std::vector<std::string> &listed)
        : Listed(listed), ScanBudget(4 * listed.size()) {}

    bool Keeps(std::string_view name) {
        std::uint32_t found;
        if (Next < Listed.size() && StoredForm(Listed[Next]) == name) {
            found = static_cast<std::uint32_t>(Next);
        } else if (!Index && Listed.size() <= ScanBudget) {
            ScanBudget -= Listed.size();
            found = Scan(Listed, name);
        } else {
            if (!Index) {
                Stored.reserve(Listed.size());
                for (const std::string &listedName : Listed)
                    Stored.push_back(StoredForm(listedName));
                Index.emplace(Stored);
            }
            found = Index->Find(name);
        }
        if (found == kNotListed)
            return false;
        Next = found + std::size_t{1};
        return true;
    }

private:
    const std::vector<std::string> &Listed;
    std::size_t Next = 0;
    std::size_t ScanBudget;
    std::vector<std::string_view> Stored; // what the index points into
    std::optional<TNameIndex> Index;
};

} // namespace

void LoadPlayerNames(TPlayerFiles &files, const std::function<void(const std::string &)> &onName) {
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
    } else {
        if (openCode != 0 || closeCode != 0)
            throw EInOutError(openCode != 0 ? openCode : closeCode);
        roster.Open();
        TNameStrings names;
        const unsigned char *records;
        while (!roster.AtEnd()) {
            const std::size_t count = roster.ReadRun(records);
            for (std::size_t i = 0; i < count; ++i, records += kRecordSize)
                onName(names.Of(records));
        }
    }
    roster.Close();
}

void OpenPlayerFile(TPlayerFiles &files) {
    files.Roster.Open();
    files.Roster.Seek(0);
}

void AppendPlayer(TPlayerFiles &files, const std::function<std::optional<std::string>()> &decide) {
    TRecordFile &roster = files.Roster;
    roster.Open();
    const std::optional<std::string> name = decide();
    if (!name) {
        roster.Close();
        return;
    }
    const TPlayerRec rec = TPlayerRec::FromName(*name);
    // The records read are thrown away unlooked at: the position ends at record n, over
    // any tail.
    const unsigned char *skipped;
    while (!roster.AtEnd())
        roster.ReadRun(skipped);
    roster.Write(rec);
    roster.Close();
}

void ClearPlayers(TPlayerFiles &files) {
    files.Roster.Create();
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

void KeepListedPlayers(TPlayerFiles &files,
                       const std::function<std::vector<std::string>()> &removeSelected) {
    TRecordFile &roster = files.Roster;
    TRecordFile &scratch = files.Scratch;
    scratch.Bind(kScratchFileName);
    scratch.Create();
    // The roster is opened for reading and writing before anything is read, so a roster
    // that cannot be written fails here with "File access denied" and stays as it was.
    roster.Open();

    const std::vector<std::string> listed = removeSelected();
    TKeepTest keep(listed);
    roster.Seek(0);
    // Kept records that follow each other in the read-ahead are written as one run.
    const unsigned char *records;
    while (!roster.AtEnd()) {
        const std::size_t count = roster.ReadRun(records);
        const unsigned char *kept = records;
        std::size_t keptCount = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char *record = records + i * kRecordSize;
            if (keep.Keeps(NameOf(record))) {
                if (keptCount == 0)
                    kept = record;
                ++keptCount;
            } else {
                scratch.WriteRun(kept, keptCount);
                keptCount = 0;
            }
        }
        scratch.WriteRun(kept, keptCount);
    }
    ReplaceRosterWithScratch(roster, scratch);
}

void ReadPlayerRecs(const std::function<void()> &prepare,
                    const std::function<void(const std::string &, std::int32_t)> &onRecord,
                    const std::function<void()> &beforeRecord) {
    TRecordFile roster;
    roster.Bind(kRosterFileName);
    roster.Open();
    roster.Seek(0);
    prepare();
    TNameStrings names;
    const unsigned char *records;
    while (!roster.AtEnd()) {
        // The first record of a run is announced before the read that may fail; the
        // rest of the run is already in memory, each announced just before it is handed on.
        if (beforeRecord)
            beforeRecord();
        const std::size_t count = roster.ReadRun(records);
        for (std::size_t i = 0; i < count; ++i, records += kRecordSize) {
            if (i > 0 && beforeRecord)
                beforeRecord();
            onRecord(names.Of(records), EncodedHighScore(records));
        }
    }
    roster.Close();
}

void UpdateHighScores(const std::vector<TCardResult> &cards) {
    // The totals of the cards of each name, in card order, under the first card of
    // that name: a record looks its name up once instead of going through every card.
    std::vector<std::string_view> cardNames;
    for (const TCardResult &card : cards)
        cardNames.push_back(StoredForm(card.first));
    const TNameIndex names(cardNames);
    std::vector<std::vector<std::int32_t>> totals(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
        totals[names.Find(cardNames[i])].push_back(cards[i].second);

    TRecordFile scratch;
    TRecordFile roster;
    scratch.Bind(kScratchFileName);
    roster.Bind(kRosterFileName);
    scratch.Create();
    roster.Open();
    roster.Seek(0);
    // Records are copied as they were read, in runs; a record that gets a new high
    // score ends the run before it and is written on its own.
    const unsigned char *records;
    while (!roster.AtEnd()) {
        const std::size_t count = roster.ReadRun(records);
        const unsigned char *unchanged = records;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char *record = records + i * kRecordSize;
            const std::uint32_t first = cards.empty() ? kNotListed : names.Find(NameOf(record));
            if (first == kNotListed)
                continue;
            const std::int32_t stored = EncodedHighScore(record);
            for (const std::int32_t total : totals[first]) {
                if (total > stored) {
                    scratch.WriteRun(unchanged,
                                     static_cast<std::size_t>(record - unchanged) / kRecordSize);
                    TPlayerRec rec = DecodePlayerRec(record);
                    rec.HighScore = total;
                    scratch.Write(rec);
                    unchanged = record + kRecordSize;
                    break;
                }
            }
        }
        scratch.WriteRun(unchanged,
                         static_cast<std::size_t>(records + count * kRecordSize - unchanged) /
                             kRecordSize);
    }
    ReplaceRosterWithScratch(roster, scratch);
}
