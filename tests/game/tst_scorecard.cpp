// Quintaro - a dice game. MIT licence, see LICENSE.
#include "GridWriter.h"
#include "Random.h"
#include "RowTable.h"
#include "ScoreCard.h"

#include <QtTest>

#include <map>
#include <utility>

Q_DECLARE_METATYPE(DiceValues)

namespace {

// The seventeen (score, used) pairs of a card, to show that a refusal changes nothing.
using CardState = std::array<std::pair<std::int32_t, bool>, 18>;

// Index r is the card's row r. Slot 0 is never filled and stays {0, false} in every copy, so it
// cannot make two states differ.
CardState StateOf(const TScoreCard &card) {
    CardState state{};
    for (int r = 1; r <= 17; ++r) {
        state[static_cast<std::size_t>(r)] = {card.GetLine(r).GetScore(), card.GetLine(r).IsUsed()};
    }
    return state;
}

// A grid that records what was written, cell by cell, and how often it was repainted.
class FakeGrid : public IGridWriter {
public:
    void SetCellText(int col, int row, const std::string &text) override {
        Cells[{col, row}] = text;
    }
    void RepaintNow() override { ++Repaints; }
    // The marker for a cell that was never written differs from an empty text, so a test can tell
    // a row left out from one written as blank.
    std::string At(int col, int row) const {
        auto it = Cells.find({col, row});
        return it == Cells.end() ? std::string("<unset>") : it->second;
    }
    // Keyed by column first, then row, in the order SetCellText takes them; writing a cell again
    // replaces its text.
    std::map<std::pair<int, int>, std::string> Cells;
    int Repaints = 0;
};

// Scores a row that must be accepted.
void MustScore(TScoreCard &card, int row, DiceValues dice) {
    // By default a failed QVERIFY2 returns from this helper only: the test is marked as failed,
    // but its caller runs on with the row not scored. The row number is the message, since the
    // line reported is the same for every caller.
    QVERIFY2(card.ScoreRow(static_cast<std::uint8_t>(row), dice), qPrintable(QString::number(row)));
}

} // namespace

// Qt Test finds the slots by name: a slot ending in _data runs first and fills the table, then the
// slot without the suffix runs once for each row. Rename both together, or the test loses its
// data.
class TestScoreCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newCardIsEmpty();
    void nameKeptAsGiven_data();
    void nameKeptAsGiven();
    void ruleTable_data();
    void ruleTable();
    void wildcard_data();
    void wildcard();
    void wildcardRefusalsLeaveQuintaroAlone();
    void wildcardWithNoTakingRowEndsTheTurn();
    void wildcardCountsInTheFreeRowSearch_data();
    void wildcardCountsInTheFreeRowSearch();
    void quintaroZeroStopsExtraBonus();
    void nonScoringRowsAreRefused_data();
    void nonScoringRowsAreRefused();
    void usedRowIsRefusedUnchanged();
    void upperBonusThreshold_data();
    void upperBonusThreshold();
    void completeAfterThirteenZeros();
    void quintaroReachesItsMaximum();
    void gridColumns();
    void randomIsFairAndSeedable();
};

void TestScoreCard::newCardIsEmpty() {
    TScoreCard card("Ann");
    // The loop takes in the sum, bonus and total lines as well as the scoring rows, so these too
    // must start at 0 and unused.
    for (int r = 1; r <= 17; ++r) {
        QCOMPARE(card.GetLine(r).GetScore(), 0);
        QVERIFY(!card.GetLine(r).IsUsed());
        QCOMPARE(card.GetLine(r).GetMaxScore(), RowTable::Row(r).MaxScore);
    }
    QCOMPARE(card.GetTotal(), 0);
    QVERIFY(!card.IsComplete());
    QCOMPARE(card.GetPlayerName(), std::string("Ann"));
}

void TestScoreCard::nameKeptAsGiven_data() {
    // Byte arrays rather than QString, so that the comparison sees the stored bytes without any
    // text conversion.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("stored");
    const QByteArray thirty(30, 'x');
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("30 bytes whole") << thirty << thirty;
    // The single byte f6 is not valid UTF-8 here, and the name ends in a space: the card must
    // neither re-encode nor trim it.
    QTest::newRow("bytes above 127 kept") << QByteArray("J\xf6rg ") << QByteArray("J\xf6rg ");
    QTest::newRow("UTF-8 kept") << QByteArray("Zo\xc3\xab") << QByteArray("Zo\xc3\xab");
}

void TestScoreCard::nameKeptAsGiven() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, stored);
    TScoreCard card(name.toStdString());
    QCOMPARE(QByteArray::fromStdString(card.GetPlayerName()), stored);
}

void TestScoreCard::ruleTable_data() {
    QTest::addColumn<int>("row");
    // A column can hold DiceValues only because the type is declared as a metatype. QFETCH has to
    // ask for the same column name and type.
    QTest::addColumn<DiceValues>("dice");
    QTest::addColumn<int>("score");
    QTest::newRow("ones 1,1,2,3,1") << 1 << DiceValues{1, 1, 2, 3, 1} << 3;
    QTest::newRow("twos none") << 2 << DiceValues{1, 3, 4, 5, 6} << 0;
    QTest::newRow("sixes 6,6,6,6,6") << 6 << DiceValues{6, 6, 6, 6, 6} << 30;
    QTest::newRow("fours 4,4,1,2,3") << 4 << DiceValues{4, 4, 1, 2, 3} << 8;
    QTest::newRow("3 kind 2,2,2,5,6") << 9 << DiceValues{2, 2, 2, 5, 6} << 17;
    // The row is worth the sum of all five dice, not just the matching ones: 3+3+3+3+1 = 13.
    QTest::newRow("3 kind from four") << 9 << DiceValues{3, 3, 3, 3, 1} << 13;
    QTest::newRow("3 kind none") << 9 << DiceValues{2, 2, 3, 3, 6} << 0;
    QTest::newRow("4 kind 2,2,2,5,6") << 10 << DiceValues{2, 2, 2, 5, 6} << 0;
    QTest::newRow("4 kind 6,6,6,6,1") << 10 << DiceValues{6, 6, 6, 6, 1} << 25;
    QTest::newRow("4 kind from five") << 10 << DiceValues{2, 2, 2, 2, 2} << 10;
    QTest::newRow("full 3,3,3,5,5") << 11 << DiceValues{3, 3, 3, 5, 5} << 25;
    QTest::newRow("full 3,3,3,3,5") << 11 << DiceValues{3, 3, 3, 3, 5} << 0;
    QTest::newRow("full 3,3,3,1,2: a three with two odd dice")
        << 11 << DiceValues{3, 3, 3, 1, 2} << 0;
    // Row 14 is still free on this card, so five fours are no wildcard and do not pass as a full
    // house. With 50 in row 14 the same dice would earn 25.
    QTest::newRow("full five, no bonus") << 11 << DiceValues{4, 4, 4, 4, 4} << 0;
    QTest::newRow("small 1,2,3,4,4") << 12 << DiceValues{1, 2, 3, 4, 4} << 30;
    QTest::newRow("small 2,3,4,5,5") << 12 << DiceValues{2, 3, 4, 5, 5} << 30;
    // The run 3,4,5,6 is enough; the 1 beside it does no harm.
    QTest::newRow("small 1,3,4,5,6") << 12 << DiceValues{1, 3, 4, 5, 6} << 30;
    QTest::newRow("small unordered 6,4,5,3,3") << 12 << DiceValues{6, 4, 5, 3, 3} << 30;
    QTest::newRow("small 1,2,3,5,6") << 12 << DiceValues{1, 2, 3, 5, 6} << 0;
    // Four different faces with 3 and 4 among them, but a gap between 1 and 3.
    QTest::newRow("small 1,3,4,5,5") << 12 << DiceValues{1, 3, 4, 5, 5} << 0;
    QTest::newRow("large 1,2,3,4,5") << 13 << DiceValues{1, 2, 3, 4, 5} << 40;
    QTest::newRow("large 2,3,4,5,6") << 13 << DiceValues{5, 3, 6, 2, 4} << 40;
    QTest::newRow("large 1,2,3,4,6") << 13 << DiceValues{1, 2, 3, 4, 6} << 0;
    QTest::newRow("large 2,3,4,5,5") << 13 << DiceValues{2, 3, 4, 5, 5} << 0;
    QTest::newRow("quintaro 5,5,5,5,5") << 14 << DiceValues{5, 5, 5, 5, 5} << 50;
    QTest::newRow("quintaro 1,2,3,4,6") << 14 << DiceValues{1, 2, 3, 4, 6} << 0;
    QTest::newRow("chance") << 15 << DiceValues{1, 2, 3, 4, 6} << 16;
    QTest::newRow("unrolled dice count nowhere") << 15 << DiceValues{0, 0, 0, 0, 0} << 0;
    // A die that shows 0 adds nothing, and the others still count: 6+5 = 11.
    QTest::newRow("unrolled chance with two") << 15 << DiceValues{0, 6, 0, 5, 0} << 11;
    QTest::newRow("unrolled ones") << 1 << DiceValues{0, 0, 0, 0, 0} << 0;
}

void TestScoreCard::ruleTable() {
    QFETCH(int, row);
    QFETCH(DiceValues, dice);
    QFETCH(int, score);
    TScoreCard card("P");
    QVERIFY(card.ScoreRow(static_cast<std::uint8_t>(row), dice));
    QCOMPARE(card.GetLine(row).GetScore(), score);
    QVERIFY(card.GetLine(row).IsUsed());
    // The sums follow every accepted score.
    const bool upper = row <= 6;
    QCOMPARE(card.GetLine(RowTable::kUpperSum).GetScore(), upper ? score : 0);
    QCOMPARE(card.GetLine(RowTable::kLowerSum).GetScore(), upper ? 0 : score);
    // One row cannot earn the upper bonus, as the best of them, five sixes, gives 30 of the 63
    // needed. The total is therefore the bare score.
    QCOMPARE(card.GetTotal(), score);
}

// Row 14 holds 50; the dice are a second five of a kind.
void TestScoreCard::wildcard_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("rowScore");
    QTest::addColumn<int>("quintaro");
    // Five fours in Fours give 20, and the extra five of a kind adds 100 to the 50 in row 14.
    QTest::newRow("own upper row") << 4 << true << 20 << 150;
    // Fours are worth nothing in Twos while other free rows, Fours among them, would still score,
    // so the zero is refused.
    QTest::newRow("other upper row") << 2 << false << 0 << 50;
    QTest::newRow("3 of a kind") << 9 << true << 20 << 150;
    QTest::newRow("4 of a kind") << 10 << true << 20 << 150;
    QTest::newRow("full house") << 11 << true << 25 << 150;
    QTest::newRow("small straight") << 12 << true << 30 << 150;
    QTest::newRow("large straight") << 13 << true << 40 << 150;
    QTest::newRow("quintaro itself") << 14 << false << 50 << 50;
    QTest::newRow("chance") << 15 << true << 20 << 150;
}

void TestScoreCard::wildcard() {
    QFETCH(int, row);
    QFETCH(bool, taken);
    QFETCH(int, rowScore);
    QFETCH(int, quintaro);
    TScoreCard card("P");
    MustScore(card, 14, {3, 3, 3, 3, 3});
    const CardState before = StateOf(card);
    QCOMPARE(card.ScoreRow(static_cast<std::uint8_t>(row), {4, 4, 4, 4, 4}), taken);
    QCOMPARE(card.GetLine(14).GetScore(), quintaro);
    if (taken) {
        QCOMPARE(card.GetLine(row).GetScore(), rowScore);
        // The bonus is kept in row 14 and so reaches the lower sum: a full house gives 150 + 25 =
        // 175, while Fours leaves it at 150.
        QCOMPARE(card.GetLine(RowTable::kLowerSum).GetScore(),
                 quintaro + (row >= 9 ? rowScore : 0));
        // The total is upper sum, upper bonus and lower sum. For Fours that is 20 + 0 + 150 = 170.
        QCOMPARE(card.GetTotal(), card.GetLine(7).GetScore() + card.GetLine(8).GetScore() +
                                      card.GetLine(16).GetScore());
    } else {
        // Compares every line, so a refusal that still paid the bonus or touched a sum would show.
        QVERIFY(StateOf(card) == before);
    }
}

void TestScoreCard::wildcardRefusalsLeaveQuintaroAlone() {
    TScoreCard card("P");
    MustScore(card, 14, {2, 2, 2, 2, 2});
    // Repeated so that a bonus paid out on refusals would add up. Ones is refused because Sixes
    // and others are free to take these dice, row 14 because it is used.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!card.ScoreRow(1, {6, 6, 6, 6, 6}));
        QVERIFY(!card.ScoreRow(14, {6, 6, 6, 6, 6}));
    }
    QCOMPARE(card.GetLine(14).GetScore(), 50);
    // A five of a kind on a used row is refused too, without the bonus.
    MustScore(card, 6, {6, 6, 6, 6, 6});
    QCOMPARE(card.GetLine(14).GetScore(), 150);
    QVERIFY(!card.ScoreRow(6, {6, 6, 6, 6, 6}));
    QCOMPARE(card.GetLine(14).GetScore(), 150);
}

// When every free row would score zero with an extra five of a kind, the chosen free
// row takes its zero and the bonus still counts, so the turn can end.
void TestScoreCard::wildcardWithNoTakingRowEndsTheTurn() {
    TScoreCard card("P");
    MustScore(card, 14, {1, 1, 1, 1, 1});
    // These dice are no five of a kind, so filling the ten rows adds no bonus and row 14 stays at
    // 50.
    for (int row : {3, 4, 5, 6, 9, 10, 11, 12, 13, 15}) {
        MustScore(card, row, {1, 2, 3, 4, 6});
    }
    // Left free: Ones and Twos. Five fives count no one and no two, so neither free
    // row would take them.
    const std::int32_t quintaroBefore = card.GetLine(14).GetScore();
    QVERIFY(card.ScoreRow(2, {5, 5, 5, 5, 5}));
    QCOMPARE(card.GetLine(2).GetScore(), 0);
    QVERIFY(card.GetLine(2).IsUsed());
    QCOMPARE(card.GetLine(14).GetScore(), quintaroBefore + 100);
    // The used row stays refused, and so does the Quintaro row, without a bonus.
    QVERIFY(!card.ScoreRow(2, {5, 5, 5, 5, 5}));
    QVERIFY(!card.ScoreRow(14, {5, 5, 5, 5, 5}));
    QCOMPARE(card.GetLine(14).GetScore(), quintaroBefore + 100);
    // Five ones are worth 5 in the free Ones row: the ordinary wildcard rule applies.
    QVERIFY(card.ScoreRow(1, {1, 1, 1, 1, 1}));
    QCOMPARE(card.GetLine(1).GetScore(), 5);
    QCOMPARE(card.GetLine(14).GetScore(), quintaroBefore + 200);
    // Row 14, the ten rows of the loop, Twos and Ones make the thirteen scoring rows.
    QVERIFY(card.IsComplete());
}

void TestScoreCard::wildcardCountsInTheFreeRowSearch_data() {
    QTest::addColumn<int>("freeRow");
    QTest::addColumn<int>("worth");
    QTest::newRow("full house") << int(RowTable::kFullHouse) << 25;
    QTest::newRow("small straight") << int(RowTable::kSmallStraight) << 30;
    QTest::newRow("large straight") << int(RowTable::kLargeStraight) << 40;
}

// Besides the chosen Ones row only a row is free that five of a kind fills as a
// wildcard alone: the search must count it, so the zero in Ones is refused and the
// player can take the free row instead.
void TestScoreCard::wildcardCountsInTheFreeRowSearch() {
    QFETCH(int, freeRow);
    QFETCH(int, worth);
    TScoreCard card("P");
    MustScore(card, RowTable::kQuintaro, {1, 1, 1, 1, 1});
    for (const int row : RowTable::kScoringRows) {
        // Leaves just Ones and freeRow open. Any other free row that scores five fives by plain
        // counting, such as Chance, would hide whether the search knows the wildcard.
        if (row != 1 && row != freeRow && row != RowTable::kQuintaro) {
            MustScore(card, row, {1, 2, 3, 4, 6});
        }
    }
    const CardState before = StateOf(card);
    QVERIFY(!card.ScoreRow(1, {5, 5, 5, 5, 5}));
    QVERIFY(StateOf(card) == before);
    QVERIFY(card.ScoreRow(static_cast<std::uint8_t>(freeRow), {5, 5, 5, 5, 5}));
    QCOMPARE(card.GetLine(freeRow).GetScore(), worth);
    // 50 and one bonus of 100: the refused try in Ones paid nothing.
    QCOMPARE(card.GetLine(RowTable::kQuintaro).GetScore(), 150);
}

void TestScoreCard::quintaroZeroStopsExtraBonus() {
    TScoreCard card("P");
    // Uses up row 14 with a zero. The extra bonus depends on the 50 being there, not on the row
    // merely being used.
    MustScore(card, 14, {1, 2, 3, 4, 6});
    QVERIFY(card.GetLine(14).IsUsed());
    MustScore(card, 5, {5, 5, 5, 5, 5});
    QCOMPARE(card.GetLine(14).GetScore(), 0);
    // Not a wildcard: Ones takes its plain zero, and no bonus is added.
    MustScore(card, 1, {5, 5, 5, 5, 5});
    QCOMPARE(card.GetLine(1).GetScore(), 0);
    QCOMPARE(card.GetLine(14).GetScore(), 0);
}

void TestScoreCard::nonScoringRowsAreRefused_data() {
    QTest::addColumn<int>("row");
    // 0, 7, 8, 16 and 17 are lines that are not for scoring, 18 lies just past the last line, and
    // 255 is the largest value the row's type can hold.
    for (int row : {0, 7, 8, 16, 17, 18, 255}) {
        QTest::newRow(qPrintable(QStringLiteral("row %1").arg(row))) << row;
    }
}

void TestScoreCard::nonScoringRowsAreRefused() {
    QFETCH(int, row);
    TScoreCard card("P");
    // With 50 in row 14 the next sixes are an extra five of a kind, so a row let through by
    // mistake would also show up as a bonus.
    MustScore(card, 14, {6, 6, 6, 6, 6});
    const CardState before = StateOf(card);
    QVERIFY(!card.ScoreRow(static_cast<std::uint8_t>(row), {6, 6, 6, 6, 6}));
    QVERIFY(StateOf(card) == before);
}

void TestScoreCard::usedRowIsRefusedUnchanged() {
    TScoreCard card("P");
    MustScore(card, 3, {3, 3, 3, 1, 2});
    const CardState before = StateOf(card);
    // The new dice would be worth 15 against the 9 already there, so an overwrite could not go
    // unnoticed.
    QVERIFY(!card.ScoreRow(3, {3, 3, 3, 3, 3}));
    QVERIFY(StateOf(card) == before);
}

void TestScoreCard::upperBonusThreshold_data() {
    QTest::addColumn<int>("ones");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("bonus");
    // Sixes 24, Fives 20, Fours 12, Threes 6 make 62; the ones come on top.
    QTest::newRow("62: no bonus") << 0 << 62 << 0;
    QTest::newRow("63: bonus") << 1 << 63 << 35;
}

void TestScoreCard::upperBonusThreshold() {
    QFETCH(int, ones);
    QFETCH(int, upper);
    QFETCH(int, bonus);
    TScoreCard card("P");
    MustScore(card, 6, {6, 6, 6, 6, 1});
    MustScore(card, 5, {5, 5, 5, 5, 1});
    MustScore(card, 4, {4, 4, 4, 1, 2});
    MustScore(card, 3, {3, 3, 1, 2, 4});
    // Gives one 1 or none, for an upper sum of 63 or 62. Twos stays free in both cases, so the
    // bonus has to come as soon as the sum reaches 63, not when the upper rows are full.
    MustScore(card, 1, {ones ? 1 : 2, 2, 3, 4, 5});
    QCOMPARE(card.GetLine(7).GetScore(), upper);
    QCOMPARE(card.GetLine(8).GetScore(), bonus);
    // The bonus line counts as used only once it is earned; at 62 it holds 0 and stays unused.
    QCOMPARE(card.GetLine(8).IsUsed(), bonus != 0);
    QCOMPARE(card.GetTotal(), upper + bonus);
    // The bonus stays once earned.
    MustScore(card, 15, {1, 1, 1, 1, 2});
    QCOMPARE(card.GetLine(8).GetScore(), bonus);
    // Chance adds 1+1+1+1+2 = 6, so the totals are 63+35+6 = 104 and 62+0+6 = 68.
    QCOMPARE(card.GetTotal(), upper + bonus + 6);
}

void TestScoreCard::completeAfterThirteenZeros() {
    TScoreCard card("P");
    int accepted = 0;
    for (int row = 1; row <= 15; ++row) {
        if (RowTable::IsScoringRow(row)) {
            QVERIFY(!card.IsComplete());
            // Five zeros are five equal values, yet they must not pass as a five of a kind: row 14
            // would then hold 50 and the total below would not be 0.
            MustScore(card, row, {0, 0, 0, 0, 0});
            ++accepted;
        }
    }
    QCOMPARE(accepted, 13);
    QVERIFY(card.IsComplete());
    QCOMPARE(card.GetTotal(), 0);
}

void TestScoreCard::quintaroReachesItsMaximum() {
    TScoreCard card("P");
    // Row 14 has to come first, since a five of a kind earns the extra 100 only when the 50 is
    // already there.
    MustScore(card, 14, {2, 2, 2, 2, 2});
    for (int face = 1; face <= 6; ++face) {
        const std::int32_t f = face;
        MustScore(card, face, {f, f, f, f, f});
    }
    for (int row : {9, 10, 11, 12, 13, 15}) {
        MustScore(card, row, {3, 3, 3, 3, 3});
    }
    // 50 for the first five of a kind and 100 for each of the other twelve rows: 50 + 12 * 100 =
    // 1250.
    QCOMPARE(card.GetLine(14).GetScore(), 1250);
    QCOMPARE(card.GetLine(14).GetScore(), card.GetLine(14).GetMaxScore());
    QCOMPARE(card.GetTotal(),
             card.GetLine(7).GetScore() + card.GetLine(8).GetScore() + card.GetLine(16).GetScore());
}

void TestScoreCard::gridColumns() {
    TScoreCard card("Bea");
    FakeGrid grid;
    card.ShowMaxColumn(grid);
    QCOMPARE(grid.At(0, 0), std::string("Bea"));
    // The figures themselves are checked where players see them, in the grid's tests.
    for (int r = 1; r <= RowTable::kRowCount; ++r) {
        QCOMPARE(grid.At(1, r), std::to_string(RowTable::Row(r).MaxScore));
    }
    // Writing the maximum column leaves the repaint to the caller, unlike the actual column below,
    // which repaints once.
    QCOMPARE(grid.Repaints, 0);

    // Empties the cells but not the repaint count. The name has to be written again by the actual
    // column for the check on cell 0,0 to hold.
    grid.Cells.clear();
    MustScore(card, 3, {3, 3, 3, 1, 2});
    card.ShowActualColumn(grid);
    QCOMPARE(grid.Repaints, 1);
    QCOMPARE(grid.At(0, 0), std::string("Bea"));
    for (int r = 1; r <= 17; ++r) {
        std::string expected = "<unset>";
        // The 9 scored in Threes also shows in the upper sum and the total. The bonus and the
        // lower sum show 0 although nothing has gone into them, while free scoring rows are not
        // written at all.
        if (r == 3 || r == 7 || r == 17) {
            expected = "9";
        } else if (r == 8 || r == 16) {
            expected = "0";
        }
        QCOMPARE(grid.At(2, r), expected);
    }
    // A row scored with 0 shows "0".
    MustScore(card, 2, {1, 1, 1, 1, 1});
    card.ShowActualColumn(grid);
    QCOMPARE(grid.At(2, 2), std::string("0"));
    QCOMPARE(grid.At(2, 1), std::string("<unset>"));
}

void TestScoreCard::randomIsFairAndSeedable() {
    // A fixed seed gives the same draws on each run, so the spread check below cannot pass one
    // time and fail the next.
    Random::Seed(12345);
    std::array<int, 6> counts{};
    const int rolls = 60000;
    std::vector<int> first;
    for (int i = 0; i < rolls; ++i) {
        const int k = Random::Below(6);
        QVERIFY(k >= 0 && k < 6);
        ++counts[static_cast<std::size_t>(k)];
        if (i < 20) {
            first.push_back(k);
        }
    }
    for (int c : counts) {
        // An even spread is 60000 / 6 = 10000 a face; the limits allow a tenth either way.
        QVERIFY2(c > 9000 && c < 11000, qPrintable(QString::number(c)));
    }
    // Seeding again must restart the sequence even after 60000 draws, so the first twenty values
    // have to come back in order.
    Random::Seed(12345);
    for (int k : first) {
        QCOMPARE(Random::Below(6), k);
    }
}

// Supplies a main without an application object, so tests added here cannot count on an event loop
// or widgets. The moc include is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestScoreCard)
#include "tst_scorecard.moc"
