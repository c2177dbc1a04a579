// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Lines.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class IGridWriter;

// The five faces a card scores: each entry is one die's face, 1 to 6, or 0 for a die
// that has never been rolled.
using DiceValues = std::array<std::int32_t, 5>;

// One player's score card: the name and seventeen lines. It owns the scoring rules
// (ScoreRow) and writes itself into the score grid.
class TScoreCard {
public:
    // Names are byte strings, kept as given: the players' names as the roster stores
    // them, cut to their 30 bytes where they were typed.
    explicit TScoreCard(const std::string &name);
    virtual ~TScoreCard();
    TScoreCard(const TScoreCard &) = delete;
    TScoreCard &operator=(const TScoreCard &) = delete;

    // Scores one of the thirteen scoring rows with the dice. True when a row took the
    // score; false, with the card unchanged, when it was refused.
    bool ScoreRow(std::uint8_t row, const DiceValues &dice);

    // Rows 1 to 17.
    const TLines &GetLine(int row) const;
    const std::string &GetPlayerName() const { return PlayerName; }
    std::int32_t GetTotal() const;
    bool IsComplete() const;

    // The name into (0, 0) and every row's maximum into column 1. No repaint.
    void ShowMaxColumn(IGridWriter &grid) const;
    // The name into (0, 0) and the Actual column: used scoring rows and the four
    // computed rows; unused scoring rows are left as they are. Repaints at once.
    void ShowActualColumn(IGridWriter &grid) const;

private:
    void RecomputeSums();
    TLines &Line(int row) { return *CardLines[static_cast<std::size_t>(row)]; }

    std::array<std::unique_ptr<TLines>, 18> CardLines; // index 0 unused
    std::string PlayerName;
};
