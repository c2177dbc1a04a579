// Quintaro - a dice game. MIT licence, see LICENSE.
// The player list's compact names and "Clear Selected"'s keep test made from them: the
// rebuild keeps exactly the records whose names stay listed, however the list's rows
// and their record hints stand against the roster, and leaves each staying row's hint on
// its record in the new roster.

#include "KeepRule.h"
#include "NameList.h"
#include "PlayerFile.h"
#include "StoreTestUtil.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

using namespace StoreTest;

namespace {

struct TRow {
    std::string Name;
    std::uint32_t Hint;
};
using TRows = std::vector<TRow>;
using TRemoved = std::vector<int>;
constexpr std::uint32_t kNone = TNameList::kNoRecord;

// The rule the keep test must follow: a record stays when it has no name or its name is
// that of a row that is not removed.
std::vector<TEntry> Kept(const std::vector<TEntry> &roster, const TRows &rows,
                         const std::vector<bool> &removed) {
    std::set<std::string> staying;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!removed[i])
            staying.insert(rows[i].Name);
    std::vector<TEntry> kept;
    for (const TEntry &e : roster)
        if (e.first.empty() || staying.count(e.first) != 0)
            kept.push_back(e);
    return kept;
}

// A long roster whose list stands in file order with its hints; every seventh name is
// listed twice (and so stored twice).
void LongRoster(int players, std::vector<TEntry> &roster, TRows &rows) {
    for (int i = 0; i < players; ++i) {
        const int id = i % 7 == 6 ? i - 3 : i;
        roster.emplace_back("Player " + std::to_string(id) + std::string(std::size_t(id % 13), '*'),
                            i);
        rows.push_back({roster.back().first, std::uint32_t(i)});
    }
}

} // namespace

Q_DECLARE_METATYPE(TRows)
Q_DECLARE_METATYPE(TRemoved)
Q_DECLARE_METATYPE(std::vector<TEntry>)

class TestNameList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() { Case.reset(); }

    void removeMarkedKeepsTheRest() {
        TNameList list;
        const std::vector<std::string> names{"a", "", "ccc", std::string(30, 'd'), "e", "ff"};
        for (std::size_t i = 0; i < names.size(); ++i)
            list.Append(names[i], std::uint32_t(10 + i));
        list.RemoveMarked({true, false, false, true, false}); // "ff" has no mark: it stays
        const std::vector<std::string> expected{"", "ccc", "e", "ff"};
        const std::vector<std::uint32_t> records{11, 12, 14, 15};
        QCOMPARE(list.Size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(std::string(list.Name(i)), expected[i]);
            QCOMPARE(list.Record(i), records[i]);
        }
        QCOMPARE(list.Find("e"), std::size_t(2));
        QCOMPARE(list.Find("a"), list.Size());
        list.Append("g");
        QCOMPARE(std::string(list.Name(4)), std::string("g"));
    }

    void keepTest_data() {
        QTest::addColumn<std::vector<TEntry>>("roster");
        QTest::addColumn<TRows>("rows");
        QTest::addColumn<TRemoved>("removed");
        // In file order with good hints, every staying row keeps one.
        QTest::addColumn<bool>("everyHinted");
        const std::vector<TEntry> anns{{"Ann", 1}, {"Bob", 2}, {"Ann", 3}};
        const TRows annRows{{"Ann", 0}, {"Bob", 1}, {"Ann", 2}};
        QTest::newRow("one of two Ann rows removed: both Ann records stay")
            << anns << annRows << TRemoved{0} << false;
        QTest::newRow("the other Ann row removed") << anns << annRows << TRemoved{2} << false;
        QTest::newRow("both Ann rows removed") << anns << annRows << TRemoved{0, 2} << false;
        QTest::newRow("two of three Ann rows removed")
            << std::vector<TEntry>{{"Ann", 1}, {"Ann", 2}, {"Bob", 3}, {"Ann", 4}}
            << TRows{{"Ann", 0}, {"Ann", 1}, {"Bob", 2}, {"Ann", 3}} << TRemoved{0, 3} << false;
        QTest::newRow("nothing removed") << anns << annRows << TRemoved{} << false;
        QTest::newRow("everything removed") << anns << annRows << TRemoved{0, 1, 2} << false;
        QTest::newRow("records of nameless players and of another program")
            << std::vector<TEntry>{{"a", 1}, {"", 0}, {"x", 5}, {"b", 2}, {"", 7}}
            << TRows{{"a", 0}, {"b", 3}} << TRemoved{0} << false;
        QTest::newRow("a name added this run, its record unknown")
            << std::vector<TEntry>{{"a", 1}, {"b", 2}, {"c", 0}}
            << TRows{{"a", 0}, {"b", 1}, {"c", kNone}} << TRemoved{1} << false;
        QTest::newRow("hints one record off, as after a change by another program")
            << std::vector<TEntry>{{"new", 9}, {"a", 1}, {"b", 2}, {"c", 3}}
            << TRows{{"a", 0}, {"b", 1}, {"c", 2}} << TRemoved{0} << false;
        QTest::newRow("list out of file order")
            << std::vector<TEntry>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}
            << TRows{{"d", 3}, {"b", 1}, {"c", 2}, {"a", 0}} << TRemoved{1, 3} << false;
        QTest::newRow("two rows hinting one record")
            << std::vector<TEntry>{{"a", 1}, {"b", 2}} << TRows{{"a", 0}, {"b", 0}} << TRemoved{0}
            << false;

        // Long lists take the test into its buckets of hashed names, with the removed
        // rows or the staying ones the fewer; names listed twice lose one row or both.
        std::vector<TEntry> roster;
        TRows rows;
        LongRoster(30000, roster, rows);
        TRemoved firstHalf, everyThird, mostOf;
        for (int i = 0; i < 30000; ++i) {
            if (i < 15000)
                firstHalf.push_back(i);
            if (i % 3 == 0)
                everyThird.push_back(i);
            if (i % 4 != 1)
                mostOf.push_back(i);
        }
        QTest::newRow("long, first half removed") << roster << rows << firstHalf << true;
        QTest::newRow("long, every third removed") << roster << rows << everyThird << true;
        QTest::newRow("long, three quarters removed") << roster << rows << mostOf << true;
        TRows reversed(rows.rbegin(), rows.rend());
        QTest::newRow("long, reversed list, every third removed")
            << roster << reversed << everyThird << false;

        // One name listed 10,000 times, between 10,000 others: its rows crowd one bucket
        // past its room, on the removed side, the staying side or both, which the
        // buckets' exact count then takes care of.
        std::vector<TEntry> twins;
        TRows twinRows;
        TRemoved someTwins, allTwins, theOthers;
        for (int i = 0; i < 20000; ++i) {
            twins.emplace_back(i % 2 == 0 ? std::string("Twin") : "Player " + std::to_string(i), i);
            twinRows.push_back({twins.back().first, std::uint32_t(i)});
            if (i % 2 == 0 && i < 10000)
                someTwins.push_back(i);
            if (i % 2 == 1 && i % 10 == 1)
                someTwins.push_back(i);
            if (i % 2 == 0)
                allTwins.push_back(i);
            if (i % 2 == 1 || i < 4000)
                theOthers.push_back(i);
        }
        QTest::newRow("long, 10,000 copies of one name, half of them removed")
            << twins << twinRows << someTwins << true;
        QTest::newRow("long, 10,000 copies of one name, all removed")
            << twins << twinRows << allTwins << true;
        QTest::newRow("long, 10,000 copies of one name, most of them staying alone")
            << twins << twinRows << theOthers << true;
    }
    void keepTest() {
        QFETCH(std::vector<TEntry>, roster);
        QFETCH(TRows, rows);
        QFETCH(TRemoved, removed);
        QFETCH(bool, everyHinted);
        WriteBytes(kRosterFileName, Roster(roster));
        TNameList list;
        for (const TRow &row : rows)
            list.Append(row.Name, row.Hint);
        std::vector<bool> marks(rows.size(), false);
        for (const int row : removed)
            marks[std::size_t(row)] = true;

        TPlayerFiles files{7};
        files.Roster.Bind(kRosterFileName);
        KeepRule::ClearSelected(files, list, marks);
        const std::vector<TEntry> after = Entries(ReadBytes(kRosterFileName));
        QCOMPARE(after, Kept(roster, rows, marks));

        // Each staying row's hint, where it has one, is its record in the new roster.
        list.RemoveMarked(marks);
        std::size_t hinted = 0;
        for (std::size_t row = 0; row < list.Size(); ++row) {
            const std::uint32_t hint = list.Record(row);
            if (hint == kNone)
                continue;
            ++hinted;
            QVERIFY(hint < after.size());
            QCOMPARE(after[hint].first, std::string(list.Name(row)));
        }
        if (everyHinted)
            QCOMPARE(hinted, list.Size());
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_APPLESS_MAIN(TestNameList)
#include "tst_namelist.moc"
