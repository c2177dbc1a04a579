// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <array>
#include <cstdint>

// The seventeen rows of a score card, shared by the card and the score grid so that a
// row number means the same thing everywhere. Rows 1-6 and 9-15 are scored by the
// player; 7, 8, 16 and 17 are computed.
namespace RowTable {

constexpr int kRowCount = 17;

constexpr int kUpperSum = 7;
constexpr int kUpperBonus = 8;
constexpr int kThreeOfAKind = 9;
constexpr int kFourOfAKind = 10;
constexpr int kFullHouse = 11;
constexpr int kSmallStraight = 12;
constexpr int kLargeStraight = 13;
constexpr int kQuintaro = 14;
constexpr int kChance = 15;
constexpr int kLowerSum = 16;
constexpr int kTotal = 17;

struct TRowInfo {
    const char *Label;
    std::int32_t MaxScore;
};

// Row info for rows 1 to 17; any other row is a programming error.
const TRowInfo &Row(int row);

// True for the thirteen rows a player scores: 1-6 and 9-15.
constexpr bool IsScoringRow(int row) {
    return (row >= 1 && row <= 6) || (row >= kThreeOfAKind && row <= kChance);
}

// The thirteen scoring rows, top to bottom.
constexpr std::array<int, 13> kScoringRows = {1,
                                              2,
                                              3,
                                              4,
                                              5,
                                              6,
                                              kThreeOfAKind,
                                              kFourOfAKind,
                                              kFullHouse,
                                              kSmallStraight,
                                              kLargeStraight,
                                              kQuintaro,
                                              kChance};

} // namespace RowTable
