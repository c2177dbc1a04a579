// Quintaro - a dice game. MIT licence, see LICENSE.
// The roster operations, step by step, and their edge cases: missing, empty and short
// rosters, long names, names differing only in case or trailing blanks.

#include "PlayerFile.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using namespace StoreTest;

namespace {

std::vector<std::string> LoadNames(TPlayerFiles &files) {
    std::vector<std::string> names;
    LoadPlayerNames(files, [&](const std::string &name) { names.push_back(name); });
    return names;
}

void Append(TPlayerFiles &files, const std::string &name) {
    AppendPlayer(files, name);
}

void Keep(TPlayerFiles &files, const std::vector<std::string> &listed) {
    KeepRule::KeepListed(files, [&] { return listed; });
}

std::vector<TEntry> ReadAll(std::size_t bufferRecords = kDefaultBufferRecords) {
    std::vector<TEntry> entries;
    ReadPlayerRecs(
        [] {},
        [&](const std::string &name, std::int32_t score) { entries.emplace_back(name, score); }, {},
        bufferRecords);
    return entries;
}

// The order of the names a keep test lists.
enum class TListOrder {
    File,         // file order
    FileWithAGap, // file order, five names in a row removed
    Reversed,
    Shuffled,
};

} // namespace

Q_DECLARE_METATYPE(TListOrder)
Q_DECLARE_METATYPE(std::vector<int>)

class TestPlayerFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() { Case.reset(); }

    void firstStartCreatesAnEmptyRoster() {
        TPlayerFiles files;
        QVERIFY(LoadNames(files).empty());
        QVERIFY(Exists(kRosterFileName));
        QCOMPARE(ReadBytes(kRosterFileName).size(), std::size_t(0));
        QCOMPARE(files.Roster.FileName(), std::string(kRosterFileName));
        QVERIFY(!files.Roster.IsOpen());
        QCOMPARE(IOResult(), 0);
    }

    void emptyRosterGivesNoNames() {
        WriteBytes(kRosterFileName, "");
        TPlayerFiles files;
        QVERIFY(LoadNames(files).empty());
    }

    void namesInFileOrder() {
        TBytes bytes = Roster({{"Zoe", 5}, {"adam", 7}, {"Adam", 9}});
        TBytes odd = Roster({{std::string(30, 'q'), 1}});
        odd[0] = char(200); // a length byte above 30 is read as 30
        bytes += odd + "tail";
        WriteBytes(kRosterFileName, bytes);
        TPlayerFiles files;
        const std::vector<std::string> expected{"Zoe", "adam", "Adam", std::string(30, 'q')};
        QCOMPARE(LoadNames(files), expected);
        QCOMPARE(ReadBytes(kRosterFileName), bytes);
    }

    void openPlayerFileLeavesTheRosterOpen() {
        TPlayerFiles files;
        LoadNames(files);
        OpenPlayerFile(files);
        QVERIFY(files.Roster.IsOpen());
        QCOMPARE(files.Roster.Position(), std::int64_t(0));
    }

    void appendAfterA40ByteFile() {
        TBytes bytes = Roster({{"one", 3}}) + "abcd";
        WriteBytes(kRosterFileName, bytes);
        TPlayerFiles files;
        LoadNames(files);
        Append(files, "two");
        const TBytes after = ReadBytes(kRosterFileName);
        QCOMPARE(after.size(), std::size_t(72));
        QCOMPARE(after.substr(0, 36), bytes.substr(0, 36));
        QCOMPARE(after.substr(36), Roster({{"two", 0}}));
        QVERIFY(!files.Roster.IsOpen());
    }

    void appendCutsNamesTo30() {
        TPlayerFiles files;
        LoadNames(files);
        Append(files, std::string(30, 'x'));
        Append(files, std::string(35, 'y'));
        Append(files, "");
        const std::vector<TEntry> expected{
            {std::string(30, 'x'), 0}, {std::string(30, 'y'), 0}, {"", 0}};
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), expected);
        QCOMPARE(int(ReadBytes(kRosterFileName)[36]), 30);
    }

    // Nothing to add: the roster is opened and closed again, unchanged, so a roster that
    // cannot be opened is reported whatever the player typed.
    void appendOfNoNameOnlyOpens() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}}));
        TPlayerFiles files;
        LoadNames(files);
        QCOMPARE(AppendPlayer(files, std::nullopt), std::int64_t(-1));
        QVERIFY(!files.Roster.IsOpen());
        QCOMPARE(ReadBytes(kRosterFileName), Roster({{"a", 1}}));
        QVERIFY(::unlink(kRosterFileName) == 0);
        QCOMPARE(CodeOf([&] { AppendPlayer(files, std::nullopt); }), 2);
        QVERIFY(!Exists(kRosterFileName));
    }

    void namesStayInTheOrderOfAdding() {
        TPlayerFiles files;
        LoadNames(files);
        for (const char *name : {"c", "a", "b", "a "})
            Append(files, name);
        TPlayerFiles next; // the next start
        const std::vector<std::string> expected{"c", "a", "b", "a "};
        QCOMPARE(LoadNames(next), expected);
    }

    void clearLeavesZeroBytes() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}, {"b", 2}}));
        TPlayerFiles files;
        LoadNames(files);
        ClearPlayers(files);
        QVERIFY(Exists(kRosterFileName));
        QCOMPARE(ReadBytes(kRosterFileName).size(), std::size_t(0));
    }

    void keepEveryNameRewritesUnchanged() {
        TBytes bytes = Roster({{"a", 1}, {"b", 2}, {"c", 3}});
        bytes[10] = 'J'; // bytes that carry nothing pass through
        bytes[31] = 'P';
        bytes[36] = char(77); // a length above 30, kept as stored
        WriteBytes(kRosterFileName, bytes);
        ::chmod(kRosterFileName, 0640);
        TPlayerFiles files;
        LoadNames(files);
        Keep(files, {"a", std::string("b") + std::string(29, '\0'), "c"});
        QCOMPARE(ReadBytes(kRosterFileName), bytes);
        QVERIFY(!Exists(kScratchFileName));
        struct stat st;
        QCOMPARE(::stat(kRosterFileName, &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640); // the replacement keeps the mode
    }

    void keepNoNameLeavesZeroBytes() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}, {"b", 2}}));
        TPlayerFiles files;
        LoadNames(files);
        Keep(files, {});
        QVERIFY(Exists(kRosterFileName));
        QCOMPARE(ReadBytes(kRosterFileName).size(), std::size_t(0));
        QVERIFY(!Exists(kScratchFileName));
    }

    void keepMatchesExactlyAndKeepsOrder() {
        WriteBytes(kRosterFileName, Roster({{"Bo", 1},
                                            {"bo", 2},
                                            {"Al", 3},
                                            {"Bo ", 4},
                                            {"Al", 5},
                                            {std::string(30, 'L'), 6},
                                            {"Cy", 7}}));
        TPlayerFiles files;
        LoadNames(files);
        bool calledAfterOpen = false;
        KeepRule::KeepListed(files, [&] {
            calledAfterOpen = files.Roster.IsOpen() && Exists(kScratchFileName);
            // Listed twice, a name keeps each of its records once; a listed name of 35
            // bytes keeps the record holding its first 30.
            return std::vector<std::string>{"Al", "Bo", "Al", std::string(35, 'L')};
        });
        QVERIFY(calledAfterOpen);
        const std::vector<TEntry> expected{
            {"Bo", 1}, {"Al", 3}, {"Al", 5}, {std::string(30, 'L'), 6}};
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), expected);
    }

    // Longer rosters and lists in every order, against the plain rule: a record stays
    // when its name is the first 30 bytes of some listed name. The listed names know no
    // record, so every record is looked up among them by its name, whatever their order.
    void keepLongListsInAnyOrder_data() {
        QTest::addColumn<int>("players");
        QTest::addColumn<TListOrder>("order");
        QTest::addColumn<int>("removeEvery"); // 0: nothing removed
        QTest::addColumn<int>("bufferRecords");
        QTest::newRow("file order, one removed") << 200 << TListOrder::File << 1000 << 1820;
        QTest::newRow("file order, every third removed") << 200 << TListOrder::File << 3 << 7;
        QTest::newRow("reversed, none removed") << 200 << TListOrder::Reversed << 0 << 1820;
        QTest::newRow("reversed, every other removed") << 200 << TListOrder::Reversed << 2 << 3;
        QTest::newRow("shuffled, every fifth removed") << 300 << TListOrder::Shuffled << 5 << 1820;
        QTest::newRow("file order, five removed in a row")
            << 60 << TListOrder::FileWithAGap << 0 << 1;
    }
    void keepLongListsInAnyOrder() {
        QFETCH(int, players);
        QFETCH(TListOrder, order);
        QFETCH(int, removeEvery);
        QFETCH(int, bufferRecords);
        // Names of 2 to 40 characters, some appearing twice in the roster.
        std::vector<TEntry> entries;
        for (int i = 0; i < players; ++i) {
            const int id = i % 7 == 6 ? i - 3 : i;
            entries.emplace_back(
                std::string(std::size_t(2 + id % 39), char('a' + id % 26)) + std::to_string(id), i);
        }
        WriteBytes(kRosterFileName, Roster(entries));
        std::vector<std::string> listed;
        for (int i = 0; i < players; ++i) {
            const bool removed = (removeEvery > 0 && i % removeEvery == 1) ||
                                 (order == TListOrder::FileWithAGap && i >= 20 && i < 25);
            // A name typed longer than 30 characters is listed in full.
            std::string name = entries[std::size_t(i)].first;
            if (name.size() >= 30)
                name += "typed on";
            if (!removed && i % 7 != 6)
                listed.push_back(name);
        }
        switch (order) {
        case TListOrder::File:
        case TListOrder::FileWithAGap:
            break;
        case TListOrder::Reversed:
            std::reverse(listed.begin(), listed.end());
            break;
        case TListOrder::Shuffled:
            for (std::size_t i = 0; i < listed.size(); ++i)
                std::swap(listed[i], listed[(i * 7919) % listed.size()]);
            break;
        default:
            QFAIL("unknown list order");
        }

        std::vector<TEntry> expected;
        for (const TEntry &e : entries) {
            bool kept = false;
            for (const std::string &name : listed)
                kept = kept || name.substr(0, 30) == e.first.substr(0, 30);
            if (kept)
                expected.push_back({e.first.substr(0, 30), e.second});
        }
        TPlayerFiles files{std::size_t(bufferRecords)};
        LoadNames(files);
        Keep(files, listed);
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), expected);
        QVERIFY(!Exists(kScratchFileName));
    }

    // Every name length the file can hold, a length byte above 30, and names of one
    // length after each other: the readers hand on exactly each record's name, and pass
    // over the two records of length 0, which are no players.
    void readersHandOnEveryNameLength_data() { RosterCase::BufferRows({1, 4}); }
    void readersHandOnEveryNameLength() {
        QFETCH(int, bufferRecords);
        std::vector<TEntry> entries;
        for (int length = 30; length >= 0; --length) {
            entries.emplace_back(std::string(std::size_t(length), char('A' + length % 26)), length);
            std::string other(std::size_t(length), 'z');
            for (int i = 0; i < length; ++i)
                other[std::size_t(i)] = char('a' + (i * 5 + length) % 26);
            entries.emplace_back(other, -length);
        }
        TBytes bytes = Roster(entries);
        TBytes odd = RecordBytes(TPlayerRec::FromName(std::string(30, 'q')));
        odd[0] = char(200); // read as 30
        bytes += odd;
        entries.emplace_back(std::string(30, 'q'), 0);
        WriteBytes(kRosterFileName, bytes);

        std::vector<std::string> names;
        std::vector<TEntry> players;
        for (const TEntry &e : entries) {
            if (!e.first.empty()) {
                names.push_back(e.first);
                players.push_back(e);
            }
        }
        QCOMPARE(players.size(), entries.size() - 2);
        TPlayerFiles files{std::size_t(bufferRecords)};
        QCOMPARE(LoadNames(files), names);
        QCOMPARE(ReadAll(std::size_t(bufferRecords)), players);
    }

    // A record without a name (what a power cut can leave where a new record was to go,
    // zeros, or a length of 0 with bytes after it) is no player: the readers pass over
    // it, and the rebuilds copy it through unchanged wherever it stands.
    void namelessRecordIsNoPlayer_data() {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"LoadPlayerNames", "ReadPlayerRecs", "KeepListedPlayers",
                               "KeepListedPlayers, none listed", "UpdateHighScores"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void namelessRecordIsNoPlayer() {
        QFETCH(QString, operation);
        TBytes nameless = RecordBytes(TPlayerRec::FromName("Ghost"));
        nameless[0] = 0;
        const TBytes zeros(kRecordSize, '\0');
        const TBytes bytes = zeros + Roster({{"a", 1}}) + nameless + Roster({{"b", 2}}) + zeros;
        WriteBytes(kRosterFileName, bytes);
        TPlayerFiles files;
        const std::vector<std::string> names = LoadNames(files);
        if (operation == "LoadPlayerNames") {
            QCOMPARE(names, (std::vector<std::string>{"a", "b"}));
        } else if (operation == "ReadPlayerRecs") {
            QCOMPARE(ReadAll(), (std::vector<TEntry>{{"a", 1}, {"b", 2}}));
        } else if (operation == "KeepListedPlayers") {
            Keep(files, {"b"});
            QCOMPARE(ReadBytes(kRosterFileName), zeros + nameless + Roster({{"b", 2}}) + zeros);
        } else if (operation == "KeepListedPlayers, none listed") {
            Keep(files, {});
            QCOMPARE(ReadBytes(kRosterFileName), zeros + nameless + zeros);
        } else {
            UpdateHighScores({{"a", 50}, {"", 70}});
            QCOMPARE(ReadBytes(kRosterFileName),
                     zeros + Roster({{"a", 50}}) + nameless + Roster({{"b", 2}}) + zeros);
        }
    }

    // New high scores on the first and last records of the read-ahead, on records
    // that follow each other, and on the file's last record.
    void updateAcrossBufferBoundaries_data() { RosterCase::BufferRows({1, 2, 3}); }
    void updateAcrossBufferBoundaries() {
        QFETCH(int, bufferRecords);
        std::vector<TEntry> entries;
        for (int i = 0; i < 10; ++i)
            entries.emplace_back("p" + std::to_string(i), 100);
        WriteBytes(kRosterFileName, Roster(entries) + "tail");
        UpdateHighScores({{"p0", 200}, {"p2", 50}, {"p3", 300}, {"p4", 400}, {"p9", 900}},
                         std::size_t(bufferRecords));
        entries[0].second = 200;
        entries[3].second = 300;
        entries[4].second = 400;
        entries[9].second = 900;
        QCOMPARE(ReadBytes(kRosterFileName), Roster(entries));
    }

    void keepDropsATail() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}}) + "xyz");
        TPlayerFiles files;
        LoadNames(files);
        Keep(files, {"a"});
        QCOMPARE(ReadBytes(kRosterFileName), Roster({{"a", 1}}));
    }

    void readPlayerRecsPreparesAfterTheOpen() {
        WriteBytes(kRosterFileName, Roster({{"a", 10}, {"b", -4}}) + "zz");
        bool prepared = false;
        std::vector<TEntry> seen;
        ReadPlayerRecs([&] { prepared = true; },
                       [&](const std::string &name, std::int32_t score) {
                           QVERIFY(prepared);
                           seen.emplace_back(name, score);
                       });
        const std::vector<TEntry> expected{{"a", 10}, {"b", -4}};
        QCOMPARE(seen, expected);
    }

    void readPlayerRecsOfAMissingRoster() {
        bool prepared = false;
        QCOMPARE(CodeOf([&] {
                     ReadPlayerRecs([&] { prepared = true; },
                                    [](const std::string &, std::int32_t) {});
                 }),
                 2);
        QVERIFY(!prepared);
    }

    // The Players dialog's list and the high-score table's rows pass over the records
    // without a name wherever they stand, however the reads fall: the list keeps each
    // name's record number as its hint, and a row reads its own record, in any order.
    // A roster of 600,000 records has the list's pages made ready ahead by its threads.
    void listAndRowsPassOverNamelessRecords_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<std::vector<int>>("nameless");
        QTest::addColumn<int>("bufferRecords");
        QTest::newRow("none, one read") << 50 << std::vector<int>{} << 1820;
        QTest::newRow("first, two in the middle, last")
            << 50 << std::vector<int>{0, 17, 18, 49} << 4;
        std::vector<int> everyOther;
        for (int i = 1; i < 40; i += 2)
            everyOther.push_back(i);
        QTest::newRow("every other") << 40 << everyOther << 3;
        QTest::newRow("nothing but nameless records") << 5 << std::vector<int>{0, 1, 2, 3, 4} << 2;
        QTest::newRow("600,000 records") << 600000 << std::vector<int>{0, 299999, 599999} << 1820;
    }
    void listAndRowsPassOverNamelessRecords() {
        QFETCH(int, records);
        QFETCH(std::vector<int>, nameless);
        QFETCH(int, bufferRecords);
        std::vector<TEntry> players; // with their record numbers as scores
        TBytes bytes;
        for (int i = 0; i < records; ++i) {
            if (std::find(nameless.begin(), nameless.end(), i) != nameless.end()) {
                TBytes none = RecordBytes(TPlayerRec::FromName("Ghost"));
                none[0] = 0;
                bytes += i % 2 == 0 ? TBytes(kRecordSize, '\0') : none;
                continue;
            }
            const std::string typed =
                "P" + std::to_string(i) + std::string(std::size_t(i % 29), '+');
            players.emplace_back(typed.substr(0, kMaxNameLength), i); // as stored
            bytes += Roster({players.back()});
        }
        WriteBytes(kRosterFileName, bytes);

        TPlayerFiles files{std::size_t(bufferRecords)};
        TNameList list;
        LoadPlayerNames(files, list);
        QCOMPARE(list.Size(), players.size());
        for (std::size_t row = 0; row < players.size(); ++row) {
            if (std::string(list.Name(row)) != players[row].first ||
                list.Record(row) != std::uint32_t(players[row].second))
                QFAIL(("list row " + std::to_string(row) + " is wrong").c_str());
        }

        TPlayerRows rows{std::size_t(bufferRecords)};
        bool prepared = false;
        rows.Load([&] { prepared = true; }, {});
        QVERIFY(prepared);
        QCOMPARE(rows.Size(), players.size());
        std::string_view name;
        std::int32_t score = 0;
        QVERIFY(!rows.Row(players.size(), name, score));
        // From the last row back, in steps that leave each read's records behind.
        const std::size_t step = players.size() > 1000 ? 997 : 1;
        for (std::size_t row = players.size(); row-- > 0;) {
            if (row % step != 0 && row + 1 != players.size())
                continue;
            QVERIFY(rows.Row(row, name, score));
            QCOMPARE(std::string(name), players[row].first);
            QCOMPARE(score, players[row].second);
        }
        QCOMPARE(IOResult(), 0);
    }

    // The rows learn how many players there are from one read through: a failed read
    // there is raised after onFailedRead, with the players read before it as the rows.
    // A row whose record cannot be read later says so and raises nothing.
    void playerRowsWhenAReadFails() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}));
        TPlayerRows rows{2};
        bool failedRead = false;
        {
            RecordFaults::TFaultPlan plan(4, EIO); // open, fstat, a read, then the second read
            QCOMPARE(CodeOf([&] { rows.Load([] {}, [&] { failedRead = true; }); }), 1000 + EIO);
            QVERIFY(plan.Fired());
        }
        QVERIFY(failedRead);
        QCOMPARE(rows.Size(), std::size_t(2));
        std::string_view name;
        std::int32_t score = 0;
        QVERIFY(rows.Row(1, name, score));
        QCOMPARE(std::string(name), std::string("b"));

        rows.Load([] {}, {});
        QCOMPARE(rows.Size(), std::size_t(5));
        {
            RecordFaults::TFaultPlan plan(1, EIO);
            QVERIFY(!rows.Row(4, name, score)); // beyond the read-ahead of rows 0 and 1
            QVERIFY(plan.Fired());
        }
        QCOMPARE(IOResult(), 0);
        QVERIFY(rows.Row(4, name, score));
        QCOMPARE(std::string(name), std::string("e"));
        QCOMPARE(score, 5);
    }

    void updateHighScores_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("greater replaces") << 150 << 151 << 151;
        QTest::newRow("equal stays") << 150 << 150 << 150;
        QTest::newRow("smaller stays") << 150 << 20 << 150;
        QTest::newRow("signed comparison") << -5 << -3 << -3;
        QTest::newRow("negative total below 0") << 0 << -1 << 0;
    }
    void updateHighScores() {
        QFETCH(int, stored);
        QFETCH(int, total);
        QFETCH(int, expected);
        WriteBytes(kRosterFileName, Roster({{"x", 1}, {"p", stored}, {"y", 2}}));
        UpdateHighScores({{"p", total}});
        const std::vector<TEntry> after{{"x", 1}, {"p", expected}, {"y", 2}};
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), after);
        QVERIFY(!Exists(kScratchFileName));
    }

    void updateTakesTheFirstGreaterCard() {
        WriteBytes(kRosterFileName, Roster({{"Ann", 150}, {"Bob", 300}, {"Ann", 190}}));
        UpdateHighScores({{"Bob", 10}, {"Ann", 100}, {"Ann", 180}, {"Ann", 220}, {"Nobody", 999}});
        // Ann at 150: 100 is passed over, 180 taken, 220 never looked at. The second
        // Ann record (190) gets 220. Nobody matches no record and adds none.
        const std::vector<TEntry> expected{{"Ann", 180}, {"Bob", 300}, {"Ann", 220}};
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), expected);
    }

    // A card equal to the stored score is passed over, and a later, greater card of the
    // same name still wins.
    void updateAfterAnEqualCard() {
        WriteBytes(kRosterFileName, Roster({{"Ann", 150}}));
        UpdateHighScores({{"Ann", 150}, {"Ann", 200}});
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), std::vector<TEntry>{TEntry("Ann", 200)});
    }

    void updateKeepsUntouchedBytesAndCount() {
        TBytes bytes = Roster({{"a", 1}, {"b", 2}});
        bytes[20] = 'Q';
        bytes[31 + 36] = 'P';
        WriteBytes(kRosterFileName, bytes);
        UpdateHighScores({});
        QCOMPARE(ReadBytes(kRosterFileName), bytes);
        UpdateHighScores({{"b", 5}});
        TBytes expected = bytes;
        expected[36 + 32] = 5;
        QCOMPARE(ReadBytes(kRosterFileName), expected);
    }

    void updateWhileTheDialogHoldsTheRosterOpen() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}}));
        TPlayerFiles files;
        LoadNames(files);
        OpenPlayerFile(files); // "Done" right after activation leaves it open
        UpdateHighScores({{"a", 50}});
        Append(files, "b"); // reopens: appends to the new roster
        const std::vector<TEntry> expected{{"a", 50}, {"b", 0}};
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), expected);
        QCOMPARE(ReadAll(), expected);
    }

    void otherWritersBetweenOperations() {
        TPlayerFiles files;
        LoadNames(files);
        Append(files, "a");
        OpenPlayerFile(files);
        TPlayerFiles other; // another program appends meanwhile
        other.Roster.Bind(kRosterFileName);
        Append(other, "b");
        Append(files, "c");
        const std::vector<TEntry> expected{{"a", 0}, {"b", 0}, {"c", 0}};
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), expected);
    }

    // The failures of the other operations on a deleted roster are in the roster
    // faults' table; clearing creates it anew.
    void rosterDeletedWhileTheGameRuns() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}}));
        TPlayerFiles files;
        LoadNames(files);
        QCOMPARE(::unlink(kRosterFileName), 0);
        QCOMPARE(CodeOf([&] { OpenPlayerFile(files); }), 2);

        ClearPlayers(files); // creates it anew
        QVERIFY(Exists(kRosterFileName));
        QCOMPARE(ReadBytes(kRosterFileName).size(), std::size_t(0));
        Append(files, "c");
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), std::vector<TEntry>{TEntry("c", 0)});
    }

    void aFailedRebuildIsRedoneFromItsStart() {
        WriteBytes(kRosterFileName, Roster({{"a", 1}, {"b", 2}}));
        WriteBytes(kScratchFileName, Roster({{"junk", 9}, {"junk", 9}, {"junk", 9}}));
        TPlayerFiles files;
        LoadNames(files);
        Keep(files, {"b"});
        QCOMPARE(Entries(ReadBytes(kRosterFileName)), std::vector<TEntry>{TEntry("b", 2)});
        QVERIFY(!Exists(kScratchFileName));
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_APPLESS_MAIN(TestPlayerFile)
#include "tst_playerfile.moc"
