// Quintaro - a dice game. MIT licence, see LICENSE.
// The rules of a turn without a window: the Roll button's cycle, when a score may be
// taken, the hand-over to the next player, the end of the game and New Game.
#include "RowTable.h"
#include "TurnState.h"

#include <QtTest>

#include <string>
#include <vector>

// Checks the rules of a turn at two levels: NextRollStep, MayTakeScore, NextPlayer and GameEnds
// are asked for their answers, and TTurnState is driven through SetUp, PassTurn and TearDown.
// RolledTurn gives most tests a game already under way by setting the state's fields directly, and
// each test then alters what its case needs. Fill plays real scores into the cards when
// completeness matters. The two enums are declared as metatypes so that they can be columns of a
// test table.
Q_DECLARE_METATYPE(TRollPhase)
Q_DECLARE_METATYPE(TRollAction)

namespace {

// The thirteen rows a player can fill; 7 and 8 are missing because they are computed. Chance
// stands last, so filling twelve rows leaves it free.
const std::vector<int> kScoringRows = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15};

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("P" + std::to_string(i));
    }
    return names;
}

// Scores the first `rows` scoring rows of a card; 13 completes it.
void Fill(TScoreCard &card, std::size_t rows) {
    // The argument is used as an index without a check, so it must not exceed 13, and the card has
    // to be empty, since a used row would be refused.
    for (std::size_t i = 0; i < rows; ++i) {
        // The dice are no five of a kind, so the wildcard rule and its refusals stay out of play
        // and every free scoring row accepts them.
        QVERIFY(card.ScoreRow(static_cast<std::uint8_t>(kScoringRows[i]), {1, 2, 3, 4, 6}));
    }
}

// A game of `players` set up, in the current player's turn after the first roll.
TTurnState RolledTurn(int players, int curPlayer) {
    TTurnState state;
    // SetUp has to come first: it makes the cards and starts at player 0, and would undo the
    // fields set after it.
    state.SetUp(Names(players));
    state.CurPlayer = curPlayer;
    state.RollPhase = rpPickUp;
    // The number is that of the next roll, so after the first roll it is already 2, just as the
    // "roll 1" case of rollCycle expects.
    state.RollNumber = 2;
    state.RolledThisTurn = true;
    return state;
}

} // namespace

class TestTurnState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rollCycle_data();
    void rollCycle();
    void mayTakeScore_data();
    void mayTakeScore();
    void handOver_data();
    void handOver();
    void gameEnds_data();
    void gameEnds();
    void newGameStartsAtTheFirstPlayer_data();
    void newGameStartsAtTheFirstPlayer();
};

// The first four columns are the inputs of NextRollStep, the other four the step it must return.
void TestTurnState::rollCycle_data() {
    QTest::addColumn<TRollPhase>("phase");
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("rollNumber");
    QTest::addColumn<TRollAction>("action");
    QTest::addColumn<TRollPhase>("phaseAfter");
    QTest::addColumn<int>("rollNumberAfter");
    QTest::addColumn<bool>("haveToScore");
    using A = TRollAction;
    // Roll: every hidden die is rolled; the third roll leaves only scoring.
    QTest::newRow("roll 1") << rpRoll << false << true << 1 << A::Roll << rpPickUp << 2 << false;
    QTest::newRow("roll 2") << rpRoll << false << true << 2 << A::Roll << rpPickUp << 3 << false;
    // After the third roll the number goes back to 1, the phase becomes rpScore and HaveToScore is
    // reported.
    QTest::newRow("roll 3 goes to scoring")
        << rpRoll << false << true << 3 << A::Roll << rpScore << 1 << true;
    // A die on show in the Rolled column does not block the roll as long as another one is hidden.
    QTest::newRow("roll with a die moved back to Rolled")
        << rpRoll << true << true << 2 << A::Roll << rpPickUp << 3 << false;
    QTest::newRow("roll 3 with a die moved back to Rolled")
        << rpRoll << true << true << 3 << A::Roll << rpScore << 1 << true;
    // With nothing to roll the step is None, and phase and number stay put, so the press does not
    // cost the player a roll.
    QTest::newRow("roll with no die hidden")
        << rpRoll << true << false << 2 << A::None << rpRoll << 2 << false;
    QTest::newRow("roll 3 with no die hidden")
        << rpRoll << true << false << 3 << A::None << rpRoll << 3 << false;
    // PickUp: the dice in the Rolled column are picked up; the roll number stays.
    QTest::newRow("pick up before roll 2")
        << rpPickUp << true << false << 2 << A::PickUp << rpRoll << 2 << false;
    QTest::newRow("pick up before roll 3")
        << rpPickUp << true << false << 3 << A::PickUp << rpRoll << 3 << false;
    // In this phase the dice on show decide: they are picked up even though hidden dice are there
    // too, and these wait for the next press.
    QTest::newRow("pick up beside hidden dice")
        << rpPickUp << true << true << 3 << A::PickUp << rpRoll << 3 << false;
    QTest::newRow("pick up with every die on show saved")
        << rpPickUp << false << false << 2 << A::None << rpPickUp << 2 << false;
    QTest::newRow("pick up rolls no hidden die")
        << rpPickUp << false << true << 3 << A::None << rpPickUp << 3 << false;
    // Have To Score: the button is off, and a press does nothing.
    QTest::newRow("score phase, dice on show")
        << rpScore << true << false << 1 << A::None << rpScore << 1 << false;
    // HaveToScore is false although the phase is rpScore: it is reported by the roll that enters
    // the phase, not by later presses.
    QTest::newRow("score phase, dice hidden")
        << rpScore << true << true << 1 << A::None << rpScore << 1 << false;
}

void TestTurnState::rollCycle() {
    QFETCH(TRollPhase, phase);
    QFETCH(bool, rolled);
    QFETCH(bool, hidden);
    QFETCH(int, rollNumber);
    QFETCH(TRollAction, action);
    QFETCH(TRollPhase, phaseAfter);
    QFETCH(int, rollNumberAfter);
    QFETCH(bool, haveToScore);
    const TRollStep step = NextRollStep(phase, rolled, hidden, rollNumber);
    QCOMPARE(step.Action, action);
    QCOMPARE(step.Phase, phaseAfter);
    QCOMPARE(step.RollNumber, rollNumberAfter);
    QCOMPARE(step.HaveToScore, haveToScore);
}

void TestTurnState::mayTakeScore_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("may");
    // The casts keep the values at the column's type, because Qt Test checks that each value
    // matches its column.
    QTest::newRow("after the turn's first roll") << "rolled" << int(RowTable::kChance) << true;
    QTest::newRow("first row, Ones") << "rolled" << 1 << true;
    QTest::newRow("in Have To Score") << "score phase" << 6 << true;
    QTest::newRow("row 0, the header") << "rolled" << 0 << false;
    QTest::newRow("upper sum") << "rolled" << int(RowTable::kUpperSum) << false;
    QTest::newRow("upper bonus") << "rolled" << int(RowTable::kUpperBonus) << false;
    QTest::newRow("lower sum") << "rolled" << int(RowTable::kLowerSum) << false;
    QTest::newRow("total") << "rolled" << int(RowTable::kTotal) << false;
    QTest::newRow("before the turn's first roll") << "not rolled" << 1 << false;
    QTest::newRow("second score in one turn") << "scored" << 1 << false;
    QTest::newRow("game over") << "over" << 1 << false;
    QTest::newRow("no game set up") << "no game" << 1 << false;
}

void TestTurnState::mayTakeScore() {
    QFETCH(QString, when);
    QFETCH(int, row);
    QFETCH(bool, may);
    // This state allows a score as it stands, which is the "rolled" case; no branch below matches
    // that word. The other branches each change one condition.
    TTurnState state = RolledTurn(2, 1);
    if (when == QLatin1String("score phase")) {
        state.RollPhase = rpScore;
        state.RollNumber = 1;
    } else if (when == QLatin1String("not rolled")) {
        state.RolledThisTurn = false;
    } else if (when == QLatin1String("scored")) {
        state.ScoredThisTurn = true;
    } else if (when == QLatin1String("over")) {
        state.GameOver = true;
    } else if (when == QLatin1String("no game")) {
        state.TearDown();
        // Set again after the teardown, so that the missing game has to be the reason for the
        // refusal and not a missing roll.
        state.RolledThisTurn = true;
    }
    QCOMPARE(MayTakeScore(state, row), may);
}

void TestTurnState::handOver_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("first of three") << 3 << 0 << 1;
    QTest::newRow("second of three") << 3 << 1 << 2;
    QTest::newRow("last of three wraps to the first") << 3 << 2 << 0;
    QTest::newRow("last of two wraps to the first") << 2 << 1 << 0;
    // With one player the next player is the same one, 0 to 0, but the turn must still be reset.
    QTest::newRow("single player keeps the turn") << 1 << 0 << 0;
}

// The pause is over: the next player's turn starts at Roll 1 with nothing rolled;
// the row selected and the player browsed stay as they were.
void TestTurnState::handOver() {
    QFETCH(int, players);
    QFETCH(int, from);
    QFETCH(int, to);
    // The plain function is checked first, then PassTurn must arrive at the same player.
    QCOMPARE(NextPlayer(from, players), to);

    TTurnState state = RolledTurn(players, from);
    state.RollPhase = rpScore;
    state.RollNumber = 1;
    state.ScoredThisTurn = true;
    state.SelRow = 0;
    // With three players and a hand-over from 0 to 1, the browsed player is 2, so a PassTurn that
    // moved the view to the current player would show up.
    state.ViewPlayer = players - 1;
    state.PassTurn();
    QCOMPARE(state.CurPlayer, to);
    QCOMPARE(state.RollPhase, rpRoll);
    QCOMPARE(state.RollNumber, 1);
    QVERIFY(!state.RolledThisTurn);
    QVERIFY(!state.ScoredThisTurn);
    QCOMPARE(state.SelRow, 0);
    QCOMPARE(state.ViewPlayer, players - 1);
    QVERIFY(state.GameActive);
    QVERIFY(!state.GameOver);
    // Handing over must keep the cards of the running game.
    QCOMPARE(state.CardCount(), players);
}

// The filled column needs one entry per player, since gameEnds reads it by player index.
void TestTurnState::gameEnds_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("curPlayer");
    // How many scoring rows each card has filled; 13 is a complete card.
    QTest::addColumn<std::vector<int>>("filled");
    QTest::addColumn<bool>("ends");
    QTest::newRow("single player, card complete") << 1 << 0 << std::vector<int>{13} << true;
    QTest::newRow("single player, one row free") << 1 << 0 << std::vector<int>{12} << false;
    QTest::newRow("last of three, complete") << 3 << 2 << std::vector<int>{13, 13, 13} << true;
    QTest::newRow("last of three, one row free, the others complete")
        << 3 << 2 << std::vector<int>{13, 13, 12} << false;
    QTest::newRow("first of three complete, not the last")
        << 3 << 0 << std::vector<int>{13, 12, 12} << false;
    QTest::newRow("second of three complete, not the last")
        << 3 << 1 << std::vector<int>{13, 13, 12} << false;
    // Full cards alone are not enough: the current player is 0 and not the last, so the answer is
    // still no.
    QTest::newRow("every card complete, first player's turn")
        << 3 << 0 << std::vector<int>{13, 13, 13} << false;
}

// Only the score that completes the last player's card ends the game.
void TestTurnState::gameEnds() {
    QFETCH(int, players);
    QFETCH(int, curPlayer);
    QFETCH(std::vector<int>, filled);
    QFETCH(bool, ends);
    TTurnState state = RolledTurn(players, curPlayer);
    for (int i = 0; i < players; ++i) {
        // Scores go straight to the cards without passing the turn, so the current player stays
        // the one chosen by the table.
        Fill(state.Card(i), static_cast<std::size_t>(filled[static_cast<std::size_t>(i)]));
    }
    QCOMPARE(GameEnds(state), ends);
}

void TestTurnState::newGameStartsAtTheFirstPlayer_data() {
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("tornDown");
    QTest::newRow("during the last player's turn") << false << false;
    QTest::newRow("after the game is over") << true << false;
    QTest::newRow("after a teardown") << true << true;
}

// Whatever the last game left, the new one is the first player's, with fresh cards.
void TestTurnState::newGameStartsAtTheFirstPlayer() {
    QFETCH(bool, over);
    QFETCH(bool, tornDown);
    TTurnState state = RolledTurn(3, 2);
    // From here on the old game is given values that differ from a fresh start, so that anything
    // SetUp fails to reset is noticed below.
    state.ScoredThisTurn = true;
    state.GameOver = over;
    state.SelRow = RowTable::kChance;
    state.ViewPlayer = 1;
    Fill(state.Card(2), 13);
    if (tornDown) {
        state.TearDown();
        QVERIFY(!state.GameActive);
        // The torn-down case begins with GameOver set, so this shows that TearDown clears it.
        QVERIFY(!state.GameOver);
        QCOMPARE(state.CardCount(), 0);
        QCOMPARE(state.RollPhase, rpRoll);
        QCOMPARE(state.RollNumber, 1);
    }
    // Two names follow a game of three, so the old cards must be replaced and not added to: the
    // count is 2, not 3 or 5.
    state.SetUp({"Dee", "Eve"});
    QCOMPARE(state.CurPlayer, 0);
    QCOMPARE(state.ViewPlayer, 0);
    QCOMPARE(state.SelRow, 0);
    QVERIFY(state.GameActive);
    QVERIFY(!state.GameOver);
    QVERIFY(!state.RolledThisTurn);
    QVERIFY(!state.ScoredThisTurn);
    QCOMPARE(state.CardCount(), 2);
    QCOMPARE(state.Card(0).GetPlayerName(), std::string("Dee"));
    QCOMPARE(state.Card(1).GetPlayerName(), std::string("Eve"));
    for (int i = 0; i < 2; ++i) {
        // A total of 0 shows that the new cards took over no scores; card 2 of the old game had
        // been filled completely.
        QCOMPARE(state.Card(i).GetTotal(), 0);
        QVERIFY(!state.Card(i).IsComplete());
    }
    QVERIFY(!GameEnds(state));
}

QTEST_APPLESS_MAIN(TestTurnState)
#include "tst_turnstate.moc"
