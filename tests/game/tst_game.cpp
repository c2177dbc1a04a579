// Quintaro - a dice game. MIT licence, see LICENSE.
// The game without a window: the Roll button's cycle, when a score may be taken, the
// hand-over to the next player, the end of the game, New Game, and whole games played
// through the game's own commands.
#include "Game.h"
#include "RowTable.h"

#include <QtTest>

#include <stdexcept>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(TRollPhase)
Q_DECLARE_METATYPE(TRollAction)

namespace {

using RowTable::kScoringRows;

// Faces that leave every die where the rules need it; what they score is not looked at.
constexpr DiceValues kAnyFaces = {1, 2, 3, 4, 6};

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("P" + std::to_string(i));
    }
    return names;
}

// The first roll of a turn: every die is picked up, so one is hidden and none rolled.
void RollOnce(TGame &game) {
    QCOMPARE(game.PressRoll(false, true).Action, TRollAction::Roll);
}

// The current player rolls once and scores row with faces; the turn is not passed.
TScoreResult RollAndScore(TGame &game, int row, const DiceValues &faces = kAnyFaces) {
    RollOnce(game);
    game.SelectRow(row);
    return game.Score(faces);
}

// Plays whole rounds: every player rolls and scores their next free row, and the turn
// passes after each score, as the pause would pass it.
void PlayRounds(TGame &game, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (int player = 0; player < game.CardCount(); ++player) {
            const TScoreResult score =
                RollAndScore(game, kScoringRows[static_cast<std::size_t>(round)]);
            QVERIFY(score.Taken);
            if (!score.GameOver) {
                QVERIFY(game.PassTurn());
            }
        }
    }
}

// A game of `players`, in the turn of curPlayer after its first roll; every player
// before them has scored one row.
void RolledTurn(TGame &game, int players, int curPlayer) {
    game.NewGame(Names(players));
    for (int player = 0; player < curPlayer; ++player) {
        QVERIFY(RollAndScore(game, kScoringRows[0]).Taken);
        QVERIFY(game.PassTurn());
    }
    QCOMPARE(game.CurPlayer(), curPlayer);
    RollOnce(game);
}

enum class TWhen { Rolled, ScorePhase, NotRolled, Scored, Over, NoGame };

// One turn of a whole game: the row chosen and the faces rolled, and whether the card
// takes it.
struct TTurn {
    int Row;
    DiceValues Faces;
    bool Taken;
};
using TTurns = std::vector<TTurn>;

// A card that earns the upper bonus and scores every lower row: 327 in all.
const TTurns kStrongCard = {
    {1, {1, 1, 1, 2, 3}, true},  {2, {2, 2, 2, 1, 3}, true},  {3, {3, 3, 3, 1, 2}, true},
    {4, {4, 4, 4, 1, 2}, true},  {5, {5, 5, 5, 1, 2}, true},  {6, {6, 6, 6, 1, 2}, true},
    {9, {6, 6, 6, 5, 4}, true},  {10, {6, 6, 6, 6, 4}, true}, {11, {2, 2, 3, 3, 3}, true},
    {12, {1, 2, 3, 4, 6}, true}, {13, {2, 3, 4, 5, 6}, true}, {14, {4, 4, 4, 4, 4}, true},
    {15, {6, 6, 6, 6, 5}, true},
};
// The same dice in every row: 62 in all, with zeros where the dice fit no row.
TTurns SameDice(const DiceValues &faces) {
    TTurns turns;
    for (const int row : kScoringRows) {
        turns.push_back({row, faces, true});
    }
    return turns;
}

} // namespace

Q_DECLARE_METATYPE(TWhen)
Q_DECLARE_METATYPE(TTurns)

class TestGame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rollCycle_data();
    void rollCycle();
    void refusedRollLeavesTheTurn();
    void mayTakeScore_data();
    void mayTakeScore();
    void handOver_data();
    void handOver();
    void gameEnds_data();
    void gameEnds();
    void newGameStartsAtTheFirstPlayer_data();
    void newGameStartsAtTheFirstPlayer();
    void wholeGame_data();
    void wholeGame();
    void browse();
    void firstFreeRow();
};

void TestGame::rollCycle_data() {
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
    QTest::newRow("roll 3 goes to scoring")
        << rpRoll << false << true << 3 << A::Roll << rpScore << 1 << true;
    QTest::newRow("roll with a die moved back to Rolled")
        << rpRoll << true << true << 2 << A::Roll << rpPickUp << 3 << false;
    QTest::newRow("roll 3 with a die moved back to Rolled")
        << rpRoll << true << true << 3 << A::Roll << rpScore << 1 << true;
    QTest::newRow("roll with no die hidden")
        << rpRoll << true << false << 2 << A::None << rpRoll << 2 << false;
    QTest::newRow("roll 3 with no die hidden")
        << rpRoll << true << false << 3 << A::None << rpRoll << 3 << false;
    // PickUp: the dice in the Rolled column are picked up; the roll number stays.
    QTest::newRow("pick up before roll 2")
        << rpPickUp << true << false << 2 << A::PickUp << rpRoll << 2 << false;
    QTest::newRow("pick up before roll 3")
        << rpPickUp << true << false << 3 << A::PickUp << rpRoll << 3 << false;
    QTest::newRow("pick up beside hidden dice")
        << rpPickUp << true << true << 3 << A::PickUp << rpRoll << 3 << false;
    QTest::newRow("pick up with every die on show saved")
        << rpPickUp << false << false << 2 << A::None << rpPickUp << 2 << false;
    QTest::newRow("pick up rolls no hidden die")
        << rpPickUp << false << true << 3 << A::None << rpPickUp << 3 << false;
    // Have To Score: the button is off, and a press does nothing.
    QTest::newRow("score phase, dice on show")
        << rpScore << true << false << 1 << A::None << rpScore << 1 << false;
    QTest::newRow("score phase, dice hidden")
        << rpScore << true << true << 1 << A::None << rpScore << 1 << false;
}

// The rule itself, and the game that follows it: the game is brought to the phase and
// roll number of the row by real presses, then pressed once more with the row's dice.
void TestGame::rollCycle() {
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

    TGame game;
    game.NewGame(Names(1));
    while (game.RollPhase() != phase || game.RollNumber() != rollNumber) {
        const bool pickUp = game.RollPhase() == rpPickUp;
        QVERIFY(game.PressRoll(pickUp, !pickUp).Action != TRollAction::None);
    }
    const TRollStep pressed = game.PressRoll(rolled, hidden);
    QCOMPARE(pressed.Action, action);
    QCOMPARE(game.RollPhase(), phaseAfter);
    QCOMPARE(game.RollNumber(), rollNumberAfter);
}

// A cue that cannot be played throws out of the carrying out: nothing is rolled, and
// the next press is the same roll again.
void TestGame::refusedRollLeavesTheTurn() {
    TGame game;
    game.NewGame(Names(1));
    bool carried = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             game.PressRoll(false, true, [&carried](const TRollStep &step) {
                                 carried = step.Action == TRollAction::Roll;
                                 throw std::runtime_error("no cue");
                             }));
    QVERIFY(carried);
    QCOMPARE(game.RollPhase(), rpRoll);
    QCOMPARE(game.RollNumber(), 1);
    QVERIFY(!game.RolledThisTurn());
    game.SelectRow(1);
    QVERIFY(!game.Score(kAnyFaces).Taken);
    QCOMPARE(game.PressRoll(false, true).RollNumber, 2);
    QVERIFY(game.RolledThisTurn());
}

void TestGame::mayTakeScore_data() {
    QTest::addColumn<TWhen>("when");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("may");
    using W = TWhen;
    QTest::newRow("after the turn's first roll") << W::Rolled << int(RowTable::kChance) << true;
    QTest::newRow("first row, Ones") << W::Rolled << 1 << true;
    QTest::newRow("in Have To Score") << W::ScorePhase << 6 << true;
    QTest::newRow("row 0, the header") << W::Rolled << 0 << false;
    QTest::newRow("upper sum") << W::Rolled << int(RowTable::kUpperSum) << false;
    QTest::newRow("upper bonus") << W::Rolled << int(RowTable::kUpperBonus) << false;
    QTest::newRow("lower sum") << W::Rolled << int(RowTable::kLowerSum) << false;
    QTest::newRow("total") << W::Rolled << int(RowTable::kTotal) << false;
    QTest::newRow("before the turn's first roll") << W::NotRolled << 1 << false;
    QTest::newRow("second score in one turn") << W::Scored << 1 << false;
    QTest::newRow("game over") << W::Over << 1 << false;
    QTest::newRow("no game set up") << W::NoGame << 1 << false;
}

// Whether the rule allows it, and whether Enter on that row then scores.
void TestGame::mayTakeScore() {
    QFETCH(TWhen, when);
    QFETCH(int, row);
    QFETCH(bool, may);
    TGame game;
    switch (when) {
    case TWhen::Rolled:
        RolledTurn(game, 2, 1);
        break;
    case TWhen::ScorePhase:
        RolledTurn(game, 2, 1);
        QCOMPARE(game.PressRoll(true, false).Action, TRollAction::PickUp);
        RollOnce(game);
        QCOMPARE(game.PressRoll(true, false).Action, TRollAction::PickUp);
        QVERIFY(game.PressRoll(false, true).HaveToScore);
        QCOMPARE(game.RollPhase(), rpScore);
        break;
    case TWhen::NotRolled:
        RolledTurn(game, 2, 1);
        game.SelectRow(RowTable::kChance);
        QVERIFY(game.Score(kAnyFaces).Taken);
        QVERIFY(game.PassTurn());
        QVERIFY(RollAndScore(game, RowTable::kChance).Taken);
        QVERIFY(game.PassTurn());
        QCOMPARE(game.CurPlayer(), 1);
        QVERIFY(!game.RolledThisTurn());
        break;
    case TWhen::Scored:
        RolledTurn(game, 2, 1);
        game.SelectRow(RowTable::kChance);
        QVERIFY(game.Score(kAnyFaces).Taken);
        QVERIFY(game.ScoredThisTurn());
        break;
    case TWhen::Over:
        game.NewGame(Names(1));
        PlayRounds(game, 12);
        QVERIFY(RollAndScore(game, RowTable::kChance).GameOver);
        QVERIFY(game.GameOver());
        break;
    case TWhen::NoGame:
        RolledTurn(game, 2, 1);
        game.TearDown();
        RollOnce(game);
        QVERIFY(game.RolledThisTurn());
        break;
    }
    QCOMPARE(game.MayTakeScore(row), may);
    const int before = game.CardCount() > 0 ? game.Card(game.CurPlayer()).GetTotal() : 0;
    game.SelectRow(row);
    const TScoreResult score = game.Score({6, 6, 6, 6, 6});
    QCOMPARE(score.Taken, may);
    if (!may && game.CardCount() > 0) {
        QCOMPARE(game.Card(game.CurPlayer()).GetTotal(), before);
    }
}

void TestGame::handOver_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("first of three") << 3 << 0 << 1;
    QTest::newRow("second of three") << 3 << 1 << 2;
    QTest::newRow("last of three wraps to the first") << 3 << 2 << 0;
    QTest::newRow("last of two wraps to the first") << 2 << 1 << 0;
    QTest::newRow("single player keeps the turn") << 1 << 0 << 0;
}

// The pause is over: the next player's turn starts at Roll 1 with nothing rolled;
// the row selected and the player browsed stay as they were.
void TestGame::handOver() {
    QFETCH(int, players);
    QFETCH(int, from);
    QFETCH(int, to);
    QCOMPARE(NextPlayer(from, players), to);

    TGame game;
    RolledTurn(game, players, from);
    QCOMPARE(game.PressRoll(true, false).Action, TRollAction::PickUp);
    RollOnce(game);
    game.SelectRow(RowTable::kChance);
    QVERIFY(game.Score(kAnyFaces).Taken);
    // What the window does after a score: the cursor back on row 0, the browser moved.
    game.SelectRow(0);
    for (int i = 0; i < players; ++i) {
        QVERIFY(game.Browse(+1));
    }
    QCOMPARE(game.ViewPlayer(), players - 1);
    QVERIFY(game.PassTurn());
    QCOMPARE(game.CurPlayer(), to);
    QCOMPARE(game.RollPhase(), rpRoll);
    QCOMPARE(game.RollNumber(), 1);
    QVERIFY(!game.RolledThisTurn());
    QVERIFY(!game.ScoredThisTurn());
    QCOMPARE(game.SelectedRow(), 0);
    QCOMPARE(game.ViewPlayer(), players - 1);
    QVERIFY(game.GameActive());
    QVERIFY(!game.GameOver());
    QCOMPARE(game.CardCount(), players);
}

void TestGame::gameEnds_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("curPlayer");
    // The round of the score: every player before curPlayer has scored `round` rows,
    // every one after them round - 1; 13 completes a card.
    QTest::addColumn<int>("round");
    QTest::addColumn<bool>("ends");
    QTest::newRow("single player, card complete") << 1 << 0 << 13 << true;
    QTest::newRow("single player, one row free") << 1 << 0 << 12 << false;
    QTest::newRow("last of three, complete") << 3 << 2 << 13 << true;
    QTest::newRow("last of three, one row free") << 3 << 2 << 12 << false;
    QTest::newRow("first of three complete, not the last") << 3 << 0 << 13 << false;
    QTest::newRow("second of three complete, not the last") << 3 << 1 << 13 << false;
}

// Only the score that completes the last player's card ends the game, and it hands
// back every player's total in turn order.
void TestGame::gameEnds() {
    QFETCH(int, players);
    QFETCH(int, curPlayer);
    QFETCH(int, round);
    QFETCH(bool, ends);
    TGame game;
    game.NewGame(Names(players));
    PlayRounds(game, round - 1);
    for (int player = 0; player < curPlayer; ++player) {
        QVERIFY(RollAndScore(game, kScoringRows[static_cast<std::size_t>(round - 1)]).Taken);
        QVERIFY(game.PassTurn());
    }
    const TScoreResult score =
        RollAndScore(game, kScoringRows[static_cast<std::size_t>(round - 1)]);
    QVERIFY(score.Taken);
    QCOMPARE(score.GameOver, ends);
    QCOMPARE(game.GameOver(), ends);
    QCOMPARE(score.Totals.size(), ends ? std::size_t(players) : std::size_t(0));
    for (std::size_t i = 0; i < score.Totals.size(); ++i) {
        QCOMPARE(score.Totals[i].first, "P" + std::to_string(i));
        QCOMPARE(score.Totals[i].second, game.Card(int(i)).GetTotal());
    }
}

void TestGame::newGameStartsAtTheFirstPlayer_data() {
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("tornDown");
    QTest::newRow("during the last player's turn") << false << false;
    QTest::newRow("after the game is over") << true << false;
    QTest::newRow("after a teardown") << true << true;
}

// Whatever the last game left, the new one is the first player's, with fresh cards.
void TestGame::newGameStartsAtTheFirstPlayer() {
    QFETCH(bool, over);
    QFETCH(bool, tornDown);
    TGame game;
    game.NewGame(Names(3));
    PlayRounds(game, 12);
    QVERIFY(RollAndScore(game, RowTable::kChance).Taken);
    QVERIFY(game.PassTurn());
    QVERIFY(RollAndScore(game, RowTable::kChance).Taken);
    QVERIFY(game.PassTurn());
    if (over) {
        QVERIFY(RollAndScore(game, RowTable::kChance).GameOver);
    } else {
        RollOnce(game);
    }
    QVERIFY(game.Browse(-1));
    if (tornDown) {
        game.TearDown();
        QVERIFY(!game.GameActive());
        QVERIFY(!game.GameOver());
        QCOMPARE(game.CardCount(), 0);
        QCOMPARE(game.RollPhase(), rpRoll);
        QCOMPARE(game.RollNumber(), 1);
        QVERIFY(!game.Browse(+1));
        QVERIFY(!game.PassTurn());
    }
    game.NewGame({"Dee", "Eve"});
    QCOMPARE(game.CurPlayer(), 0);
    QCOMPARE(game.ViewPlayer(), 0);
    QCOMPARE(game.SelectedRow(), 0);
    QCOMPARE(game.RollPhase(), rpRoll);
    QCOMPARE(game.RollNumber(), 1);
    QVERIFY(game.GameActive());
    QVERIFY(!game.GameOver());
    QVERIFY(!game.RolledThisTurn());
    QVERIFY(!game.ScoredThisTurn());
    QCOMPARE(game.CardCount(), 2);
    QCOMPARE(game.Card(0).GetPlayerName(), std::string("Dee"));
    QCOMPARE(game.Card(1).GetPlayerName(), std::string("Eve"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(game.Card(i).GetTotal(), 0);
        QVERIFY(!game.Card(i).IsComplete());
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, game.Card(2));
}

void TestGame::wholeGame_data() {
    // Each player's turns in order, then the totals the game hands back at its end.
    QTest::addColumn<std::vector<TTurns>>("cards");
    QTest::addColumn<std::vector<int>>("totals");
    QTest::newRow("one player, every row at its best")
        << std::vector<TTurns>{kStrongCard} << std::vector<int>{327};
    QTest::newRow("two players, one with the same dice throughout")
        << std::vector<TTurns>{kStrongCard, SameDice({1, 2, 3, 4, 6})} << std::vector<int>{327, 62};
    // A used row is refused and the player chooses again in the same turn.
    TTurns retry = SameDice({1, 2, 3, 4, 6});
    retry.insert(retry.begin() + 1, TTurn{1, {1, 2, 3, 4, 6}, false});
    QTest::newRow("a used row chosen again, then a free one")
        << std::vector<TTurns>{retry, kStrongCard} << std::vector<int>{62, 327};
    QTest::newRow("three players")
        << std::vector<TTurns>{SameDice({6, 6, 6, 6, 5}), kStrongCard, SameDice({2, 2, 3, 3, 3})}
        << std::vector<int>{6 * 4 + 5 + 29 + 29 + 29, 327, 4 + 9 + 13 + 25 + 13};
}

// A whole game through the game's own commands: the turns pass in order, each refused
// score leaves the turn to choose again, and only the last score ends the game.
void TestGame::wholeGame() {
    QFETCH(std::vector<TTurns>, cards);
    QFETCH(std::vector<int>, totals);
    TGame game;
    game.NewGame(Names(int(cards.size())));
    std::vector<std::size_t> next(cards.size(), 0);
    bool over = false;
    TScoreResult last;
    while (!over) {
        const auto player = static_cast<std::size_t>(game.CurPlayer());
        QVERIFY(next[player] < cards[player].size());
        RollOnce(game);
        for (;;) {
            const TTurn &turn = cards[player][next[player]++];
            game.SelectRow(turn.Row);
            const TScoreResult score = game.Score(turn.Faces);
            QCOMPARE(score.Taken, turn.Taken);
            if (score.Taken) {
                QCOMPARE(score.Row, turn.Row);
                QCOMPARE(score.Points, game.Card(int(player)).GetLine(turn.Row).GetScore());
                QCOMPARE(score.Total, game.Card(int(player)).GetTotal());
                // One score a turn: Enter again on any row takes nothing.
                game.SelectRow(RowTable::kChance);
                QVERIFY(!game.Score(turn.Faces).Taken);
                over = score.GameOver;
                last = score;
                break;
            }
        }
        if (!over) {
            QVERIFY(game.PassTurn());
            QCOMPARE(std::size_t(game.CurPlayer()), (player + 1) % cards.size());
        }
    }
    QCOMPARE(game.CurPlayer(), game.CardCount() - 1);
    QCOMPARE(last.Totals.size(), totals.size());
    for (std::size_t i = 0; i < totals.size(); ++i) {
        QCOMPARE(last.Totals[i].second, totals[i]);
        QVERIFY(game.Card(int(i)).IsComplete());
        QCOMPARE(next[i], cards[i].size());
    }
}

// The browser stays within the cards and shows nothing without a game.
void TestGame::browse() {
    TGame game;
    QVERIFY(!game.Browse(+1));
    game.NewGame(Names(3));
    QVERIFY(game.Browse(-1));
    QCOMPARE(game.ViewPlayer(), 0);
    QVERIFY(game.Browse(+1));
    QVERIFY(game.Browse(+1));
    QVERIFY(game.Browse(+1));
    QCOMPARE(game.ViewPlayer(), 2);
    QVERIFY(game.Browse(-1));
    QCOMPARE(game.ViewPlayer(), 1);
    QCOMPARE(game.CurPlayer(), 0);
}

// Where the keyboard's cursor enters the card: the first row the current player has
// free, past the rows the player scored out of order; the name row when none is.
void TestGame::firstFreeRow() {
    TGame game;
    QCOMPARE(game.FirstFreeRow(), 0);
    game.NewGame(Names(2));
    QCOMPARE(game.FirstFreeRow(), 1);
    QVERIFY(RollAndScore(game, 1).Taken);
    QCOMPARE(game.FirstFreeRow(), 2);
    QVERIFY(game.PassTurn());
    QCOMPARE(game.FirstFreeRow(), 1);
    QVERIFY(RollAndScore(game, 2).Taken);
    QVERIFY(game.PassTurn());
    for (const int row : {2, 3, 4, 5, 6}) {
        QVERIFY(RollAndScore(game, row).Taken);
        QVERIFY(game.PassTurn());
        QVERIFY(RollAndScore(game, row == 2 ? 1 : row).Taken);
        QVERIFY(game.PassTurn());
    }
    QCOMPARE(game.FirstFreeRow(), RowTable::kThreeOfAKind);
    game.NewGame(Names(1));
    PlayRounds(game, 12);
    QCOMPARE(game.FirstFreeRow(), RowTable::kChance);
    QVERIFY(RollAndScore(game, RowTable::kChance).GameOver);
    QCOMPARE(game.FirstFreeRow(), 0);
}

QTEST_APPLESS_MAIN(TestGame)
#include "tst_game.moc"
