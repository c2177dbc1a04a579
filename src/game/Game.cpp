// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Game.h"

#include "RowTable.h"

// Turns presses of the Roll button and score requests into changes of one game's state. PressRoll
// gets its step from NextRollStep, which keeps no state itself, and stores the phase and roll
// number it returns. A roll sets Rolled, which MayTakeScore demands before Score touches a card;
// Score then sets Scored, which blocks a second score until PassTurn clears both flags and moves
// Current on. Until NewGame has set Active, scoring, passing the turn and browsing are refused.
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
        // A roll made with rollNumber 3 counts up to 4 and lands here. Neither branch above
        // matches rpScore, so further presses give None until PassTurn or TearDown puts the phase
        // back to rpRoll.
        step.Phase = rpScore;
        step.RollNumber = 1;
        step.HaveToScore = true;
    }
    return step;
}

std::int32_t NextPlayer(std::int32_t curPlayer, std::int32_t playerCount) {
    const std::int32_t next = curPlayer + 1;
    // With three players 0 gives 1, 1 gives 2 and 2 gives 0; a lone player follows himself.
    return next > playerCount - 1 ? 0 : next;
}

const TScoreCard &TGame::Card(int index) const {
    return *Cards.at(static_cast<std::size_t>(index));
}

void TGame::NewGame(const std::vector<std::string> &names) {
    TearDown();
    Cards.reserve(names.size());
    for (const std::string &name : names) {
        Cards.push_back(std::make_unique<TScoreCard>(name));
    }
    Active = true;
    Current = 0;
    Viewed = 0;
    SelRow = 0;
}

void TGame::TearDown() {
    // In turn order, first card first.
    for (auto &card : Cards) {
        // The vector's clear() promises no order of destruction, so the cards are released one by
        // one first.
        card.reset();
    }
    Cards.clear();
    Active = false;
    Over = false;
    Rolled = false;
    Scored = false;
    Phase = rpRoll;
    NextRoll = 1;
}

TRollStep TGame::PressRoll(bool anyDieRolled, bool anyDieHidden,
                           const std::function<void(const TRollStep &)> &carryOut) {
    const TRollStep step = NextRollStep(Phase, anyDieRolled, anyDieHidden, NextRoll);
    if (carryOut) {
        carryOut(step);
    }
    if (step.Action == TRollAction::Roll) {
        Rolled = true;
    }
    Phase = step.Phase;
    NextRoll = step.RollNumber;
    return step;
}

bool TGame::MayTakeScore(std::int32_t row) const {
    // NewGame with no names leaves Active set but no cards; the range test on Current then refuses
    // the score, as 0 < 0 is false.
    return RowTable::IsScoringRow(row) && Active && !Over && Rolled && !Scored && Current >= 0 &&
           Current < CardCount();
}

TScoreResult TGame::Score(const DiceValues &faces) {
    TScoreResult result;
    if (!MayTakeScore(SelRow)) {
        return result;
    }
    TScoreCard &card = *Cards.at(static_cast<std::size_t>(Current));
    if (!card.ScoreRow(static_cast<std::uint8_t>(SelRow), faces)) {
        // Scored is still false here, so after a refused row the player can choose another in the
        // same turn.
        return result;
    }
    Scored = true;
    result.Taken = true;
    result.Row = SelRow;
    result.Points = card.GetLine(SelRow).GetScore();
    result.Total = card.GetTotal();
    if (GameEnds()) {
        Over = true;
        result.GameOver = true;
        result.Totals.reserve(Cards.size());
        for (const auto &each : Cards) {
            result.Totals.emplace_back(each->GetPlayerName(), each->GetTotal());
        }
    }
    return result;
}

bool TGame::GameEnds() const {
    // Only the last player's card decides: the others were completed before it.
    const int last = CardCount() - 1;
    return last >= 0 && Current == last && Card(last).IsComplete();
}

std::int32_t TGame::FirstFreeRow() const {
    if (!Active || Cards.empty()) {
        return 0;
    }
    const TScoreCard &card = Card(Current);
    for (const int row : RowTable::kScoringRows) {
        if (!card.GetLine(row).IsUsed()) {
            return row;
        }
    }
    return 0;
}

bool TGame::PassTurn() {
    if (!Active || Cards.empty()) {
        return false;
    }
    Phase = rpRoll;
    NextRoll = 1;
    // Viewed and SelRow stay as they are: passing the turn moves neither the browser nor the
    // selection.
    Current = NextPlayer(Current, CardCount());
    Rolled = false;
    Scored = false;
    return true;
}

bool TGame::Browse(int step) {
    if (!Active || Cards.empty()) {
        return false;
    }
    const int to = Viewed + step;
    // A step past either end keeps Viewed but still returns true: with two cards, +1 from 1 gives
    // 2, which is not taken.
    if (to >= 0 && to <= CardCount() - 1) {
        Viewed = to;
    }
    return true;
}
