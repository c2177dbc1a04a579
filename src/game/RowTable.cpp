// Quintaro - a dice game. MIT licence, see LICENSE.
#include "RowTable.h"

#include <cassert>

namespace RowTable {
namespace {

// The maxima are the card's printed figures, not sums of one another: the lower sum
// and the total carry the most the Quintaro row alone can reach.
const TRowInfo kRows[kRowCount + 1] = {
    {"", 0},
    {"Ones", 5},
    {"Twos", 10},
    {"Threes", 15},
    {"Fours", 20},
    {"Fives", 25},
    {"Sixes", 30},
    {"SUM", 105},
    {"BONUS", 35},
    {"3 of a Kind", 30},
    {"4 of a Kind", 30},
    {"Full House", 25},
    {"Sm. Straight", 30},
    {"Lg. Straight", 40},
    {"Quintaro", 1250},
    {"Chance", 30},
    {"SUM", 1250},
    {"TOTAL", 1355},
};

} // namespace

const TRowInfo &Row(int row) {
    assert(row >= 1 && row <= kRowCount);
    return kRows[row];
}

} // namespace RowTable
