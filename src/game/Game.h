// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ScoreCard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the Roll button does next.
enum TRollPhase : std::uint8_t { rpRoll = 0, rpPickUp = 1, rpScore = 2 };

// What one press of the Roll button does to the dice.
enum class TRollAction : std::uint8_t {
    None,   // nothing: no die fits the phase
    PickUp, // the dice in the Rolled column are picked up
    Roll    // every picked-up die is rolled
};

// One press of the Roll button: what it does, and the roll cycle after it.
struct TRollStep {
    TRollAction Action = TRollAction::None;
    TRollPhase Phase = rpRoll;
    std::int32_t RollNumber = 1;
    // The turn's third roll is made: the button reads "Have To Score" and is disabled.
    bool HaveToScore = false;
};

// The next step of the roll cycle from the phase, whether some die is in the Rolled
// column, whether some die is picked up (hidden), and the number of the next roll. A
// pick-up needs a die in the Rolled column, a roll needs a hidden one; the third roll
// leads to the score phase and the roll number starts again at 1.
TRollStep NextRollStep(TRollPhase phase, bool anyDieRolled, bool anyDieHidden,
                       std::int32_t rollNumber);

// The player after curPlayer in turn order; after the last comes the first again.
std::int32_t NextPlayer(std::int32_t curPlayer, std::int32_t playerCount);

// Each player's name and grand total, in turn order: what a finished game leaves for
// the high scores.
using TFinalTotals = std::vector<std::pair<std::string, std::int32_t>>;

// What an Enter on a row of the score grid did.
struct TScoreResult {
    // The row took the score; when false nothing below is set and the card is as it was.
    bool Taken = false;
    std::int32_t Row = 0;
    std::int32_t Points = 0;
    // The scoring player's grand total after the score.
    std::int32_t Total = 0;
    // The score completed the last player's card: no turn is handed on any more.
    bool GameOver = false;
    // Set when GameOver is.
    TFinalTotals Totals;
};

// The game in progress, apart from the dice: the roll cycle, whose turn it is, the row
// last selected, the player browsed, and one card per player in turn order. The window
// holds one, hands it what the player did and the state of its dice, and carries the
// results out on its controls; every rule of a turn is decided here, so a whole game
// runs without a window.
//
// A score is taken only once per turn, after that turn's first roll, while a game is set
// up and not over; anything else is refused like a used row. That keeps last turn's dice
// from being scored and guarantees the turn always passes.
class TGame {
public:
    TGame() = default;
    TGame(const TGame &) = delete;
    TGame &operator=(const TGame &) = delete;

    // New Game: one new card per name, in that order, and the first player's turn at
    // Roll 1 with nothing rolled, nothing selected and the browser on the first player.
    void NewGame(const std::vector<std::string> &names);
    // The teardown before New Game asks for players: the cards are destroyed in turn
    // order, no game is set up, and the roll cycle is back at Roll 1.
    void TearDown();

    // One press of the Roll button, given the dice as they lie. carryOut, when given,
    // acts the step out on the dice before the turn moves on: should it throw (a cue
    // that cannot be played refuses the roll), the turn stays as it was.
    TRollStep PressRoll(bool anyDieRolled, bool anyDieHidden,
                        const std::function<void(const TRollStep &)> &carryOut = {});

    // The score grid reported row as selected.
    void SelectRow(std::int32_t row) { SelRow = row; }
    // Enter on the selected row with these faces: scores it on the current player's
    // card when the rules allow.
    TScoreResult Score(const DiceValues &faces);
    // Whether the current player may score row now: a scoring row, a game set up and
    // not over, the turn's dice rolled and no score taken yet in this turn.
    bool MayTakeScore(std::int32_t row) const;

    // The first scoring row, top to bottom, that the current player's card has free;
    // 0 (the name row) when the card is full or no game is set up.
    std::int32_t FirstFreeRow() const;

    // The pause after a score is over: the next player's turn, at Roll 1, nothing rolled
    // or scored yet. False, with nothing changed, when no game is set up.
    bool PassTurn();

    // The player browser: one player back (step -1) or on (+1), staying within the
    // cards. False when there is no game to browse.
    bool Browse(int step);

    TRollPhase RollPhase() const { return Phase; }
    // The number of the next roll of this turn, 1 to 3.
    std::int32_t RollNumber() const { return NextRoll; }
    // Index of the card of the player whose turn it is.
    std::int32_t CurPlayer() const { return Current; }
    // The score-grid row last reported as selected.
    std::int32_t SelectedRow() const { return SelRow; }
    // Index of the card of the player last shown by the player browser.
    std::int32_t ViewPlayer() const { return Viewed; }
    // A game is set up: the cards exist.
    bool GameActive() const { return Active; }
    // The last player's card is complete.
    bool GameOver() const { return Over; }
    // The current turn has rolled the dice at least once.
    bool RolledThisTurn() const { return Rolled; }
    // The current player has scored; true through the pause until the turn passes.
    bool ScoredThisTurn() const { return Scored; }

    int CardCount() const { return static_cast<int>(Cards.size()); }
    // Cards 0 to CardCount() - 1; any other index throws std::out_of_range.
    const TScoreCard &Card(int index) const;

private:
    bool GameEnds() const;

    TRollPhase Phase = rpRoll;
    std::int32_t NextRoll = 1;
    std::int32_t Current = 0;
    std::int32_t SelRow = 0;
    std::int32_t Viewed = 0;
    bool Active = false;
    bool Over = false;
    bool Rolled = false;
    bool Scored = false;
    std::vector<std::unique_ptr<TScoreCard>> Cards;
};
