// Quintaro - a dice game. MIT licence, see LICENSE.
#include "TurnState.h"

#include "RowTable.h"

// A negative index becomes a huge unsigned one in the cast, so at() throws for it as well.
const TScoreCard &TTurnState::Card(int index) const {
    return *Cards.at(static_cast<std::size_t>(index));
}

TScoreCard &TTurnState::Card(int index) {
    return *Cards.at(static_cast<std::size_t>(index));
}

void TTurnState::SetUp(const std::vector<std::string> &names) {
    GameActive = true;
    GameOver = false;
    RolledThisTurn = false;
    ScoredThisTurn = false;
    Cards.clear();
    Cards.reserve(names.size());
    for (const std::string &name : names) {
        Cards.push_back(std::make_unique<TScoreCard>(name));
    }
    CurPlayer = 0;
    ViewPlayer = 0;
    SelRow = 0;
}

// Cards are reset one by one because clear() alone promises no order of destruction. CurPlayer,
// ViewPlayer and SelRow keep their old values until SetUp.
void TTurnState::TearDown() {
    for (auto &card : Cards) {
        card.reset();
    }
    Cards.clear();
    GameActive = false;
    GameOver = false;
    RolledThisTurn = false;
    ScoredThisTurn = false;
    RollPhase = rpRoll;
    RollNumber = 1;
}

void TTurnState::PassTurn() {
    RollPhase = rpRoll;
    RollNumber = 1;
    CurPlayer = NextPlayer(CurPlayer, CardCount());
    RolledThisTurn = false;
    ScoredThisTurn = false;
}

// Changes no state itself; the caller has to store the returned phase and number. From roll 3, a
// Roll step raises the number to 4, which turns into rpScore with the number back at 1.
TRollStep NextRollStep(TRollPhase phase, bool anyDieRolled, bool anyDieHidden,
                       std::int32_t rollNumber) {
    TRollStep step;
    step.Phase = phase;
    step.RollNumber = rollNumber;
    if (phase == rpPickUp && anyDieRolled) {
        step.Action = TRollAction::PickUp;
        step.Phase = rpRoll;
    } else if (phase == rpRoll && anyDieHidden) {
        step.Action = TRollAction::Roll;
        step.Phase = rpPickUp;
        ++step.RollNumber;
    }
    // Whatever the press did: past the third roll there is only scoring left.
    if (step.RollNumber > 3) {
        step.Phase = rpScore;
        step.RollNumber = 1;
        step.HaveToScore = true;
    }
    return step;
}

// Whether the row is already used isn't checked here; TScoreCard::ScoreRow refuses that.
bool MayTakeScore(const TTurnState &state, int row) {
    return RowTable::IsScoringRow(row) && state.GameActive && !state.GameOver &&
           state.RolledThisTurn && !state.ScoredThisTurn && state.CurPlayer >= 0 &&
           state.CurPlayer < state.CardCount();
}

// With three players, 2 is followed by 0; a single player always follows themselves.
std::int32_t NextPlayer(std::int32_t curPlayer, std::int32_t playerCount) {
    const std::int32_t next = curPlayer + 1;
    return next > playerCount - 1 ? 0 : next;
}

// The test for last >= 0 comes first so that an empty game returns false instead of making Card
// throw.
bool GameEnds(const TTurnState &state) {
    const int last = state.CardCount() - 1;
    return last >= 0 && state.CurPlayer == last && state.Card(last).IsComplete();
}
