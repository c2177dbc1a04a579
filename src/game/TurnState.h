// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ScoreCard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the Roll button does next.
enum TRollPhase : std::uint8_t { rpRoll = 0, rpPickUp = 1, rpScore = 2 };

// The state of the game in progress, apart from the dice: the roll cycle, whose turn it
// is, the row last selected, the player browsed, and one card per player in turn order.
// The main window keeps it and acts on its controls; the rules of a turn below read and
// change only this, so they run without a window.
//
// A score is taken only once per turn, after that turn's first roll, while a game is set
// up and not over; anything else is refused like a used row. That keeps last turn's dice
// from being scored and guarantees the turn always passes.
struct TTurnState {
    TRollPhase RollPhase = rpRoll;
    // The number of the next roll of this turn, 1 to 3.
    std::int32_t RollNumber = 1;
    // Index into Cards of the player whose turn it is.
    std::int32_t CurPlayer = 0;
    // The score-grid row last reported as selected.
    std::int32_t SelRow = 0;
    // Index into Cards of the player last shown by the player browser.
    std::int32_t ViewPlayer = 0;
    // A game is set up: the cards exist.
    bool GameActive = false;
    // The last player's card is complete; no turn is handed on any more.
    bool GameOver = false;
    // The current turn has rolled the dice at least once.
    bool RolledThisTurn = false;
    // The current player has scored; true through the pause until the turn passes.
    bool ScoredThisTurn = false;
    std::vector<std::unique_ptr<TScoreCard>> Cards;

    int CardCount() const { return static_cast<int>(Cards.size()); }
    // Cards 0 to CardCount() - 1; any other index throws std::out_of_range.
    const TScoreCard &Card(int index) const;
    TScoreCard &Card(int index);

    // New Game: one new card per name, in that order, and the first player's turn with
    // nothing rolled, nothing selected and the browser on the first player. The roll
    // cycle is not touched: it stands at Roll 1 already, as made or as torn down.
    void SetUp(const std::vector<std::string> &names);
    // The teardown before New Game asks for players: the cards are destroyed in turn
    // order, no game is set up, and the roll cycle is back at Roll 1.
    void TearDown();
    // The pause after a score is over: the next player's turn, at Roll 1, nothing
    // rolled or scored yet.
    void PassTurn();
};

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

// Whether the current player may score row now: a scoring row, a game set up and not
// over, the turn's dice rolled and no score taken yet in this turn.
bool MayTakeScore(const TTurnState &state, int row);

// The player after curPlayer in turn order; after the last comes the first again.
std::int32_t NextPlayer(std::int32_t curPlayer, std::int32_t playerCount);

// Whether the score just taken ends the game: the current player is the last one and
// their card is complete. Only the last player's card decides.
bool GameEnds(const TTurnState &state);
