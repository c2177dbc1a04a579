// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerFile.h"

#include "NameIndex.h"

#include <optional>
#include <string_view>

namespace {

// A name as the roster stores it: its first 30 bytes.
std::string_view StoredForm(const std::string &name) {
    return std::string_view(name.data(),
                            name.size() < kMaxNameLength ? name.size() : kMaxNameLength);
}

std::string_view NameOf(const TPlayerRec &rec) {
    return std::string_view(rec.NameData(), rec.NameSize());
}

} // namespace

void LoadPlayerNames(TPlayerFiles &files, const std::function<void(const std::string &)> &onName) {
    TRecordFile &roster = files.Roster;
    roster.Bind(kRosterFileName);

    // The probe: an unchecked open and close. The roster is created only when it is
    // missing; any other failure is raised, so a passing fault (an interrupted open,
    // too many open files for a moment) never cuts an existing roster to 0 bytes. A
    // roster that could not be created anyway (read-only, a directory) gives the same
    // message the create would have given.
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
        TPlayerRec rec;
        std::string name;
        while (!roster.AtEnd()) {
            roster.Read(rec);
            name.assign(rec.NameData(), rec.NameSize());
            onName(name);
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
    TPlayerRec skipped;
    while (!roster.AtEnd())
        roster.Read(skipped); // thrown away: the position ends at record n, over any tail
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
    // A listed name longer than 30 bytes is stored as its first 30: match on those.
    std::vector<std::string_view> keep;
    keep.reserve(listed.size());
    for (const std::string &name : listed)
        keep.push_back(StoredForm(name));

    // The list normally stands in file order with the removed names missing, so the
    // record is first compared with the name after the last one matched; only when that
    // fails is the hash index asked (built then, once), and the next comparison starts
    // after the name it found.
    std::optional<TNameIndex> index;
    std::size_t next = 0;
    roster.Seek(0);
    TPlayerRec rec;
    while (!roster.AtEnd()) {
        roster.Read(rec);
        const std::string_view name = NameOf(rec);
        std::size_t found = TNameIndex::kAbsent;
        if (next < keep.size() && keep[next] == name) {
            found = next;
        } else {
            if (!index)
                index.emplace(keep);
            found = index->Find(name);
        }
        if (found != TNameIndex::kAbsent) {
            scratch.Write(rec);
            next = found + 1;
        }
    }
    ReplaceRosterWithScratch(roster, scratch);
}

void ReadPlayerRecs(const std::function<void()> &prepare,
                    const std::function<void(const std::string &, std::int32_t)> &onRecord) {
    TRecordFile roster;
    roster.Bind(kRosterFileName);
    roster.Open();
    roster.Seek(0);
    prepare();
    TPlayerRec rec;
    std::string name;
    while (!roster.AtEnd()) {
        roster.Read(rec);
        name.assign(rec.NameData(), rec.NameSize());
        onRecord(name, rec.HighScore);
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
    TPlayerRec rec;
    while (!roster.AtEnd()) {
        roster.Read(rec);
        if (!cards.empty()) {
            const std::uint32_t first = names.Find(NameOf(rec));
            if (first != TNameIndex::kAbsent) {
                for (const std::int32_t total : totals[first]) {
                    if (total > rec.HighScore) {
                        rec.HighScore = total;
                        break;
                    }
                }
            }
        }
        scratch.Write(rec);
    }
    ReplaceRosterWithScratch(roster, scratch);
}
