// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ScoreCard.h"

#include "GridWriter.h"
#include "RowTable.h"

#include <algorithm>
#include <cassert>

using namespace RowTable;

namespace {

using FaceCounts = std::array<std::int32_t, 7>; // index 1..6

// A die still at 0, or holding a value outside 1 to 6, is skipped, so the counts can add up to
// less than five. Index 0 stays zero.
FaceCounts CountFaces(const DiceValues &dice) {
    FaceCounts counts{};
    for (std::int32_t v : dice) {
        if (v >= 1 && v <= 6) {
            ++counts[static_cast<std::size_t>(v)];
        }
    }
    return counts;
}

bool AnyCountAtLeast(const FaceCounts &c, std::int32_t n) {
    return std::any_of(c.begin() + 1, c.end(), [n](std::int32_t k) { return k >= n; });
}

bool AnyCountExactly(const FaceCounts &c, std::int32_t n) {
    return std::any_of(c.begin() + 1, c.end(), [n](std::int32_t k) { return k == n; });
}

std::int32_t SumOfDice(const FaceCounts &c) {
    std::int32_t sum = 0;
    for (std::int32_t f = 1; f <= 6; ++f) {
        sum += f * c[static_cast<std::size_t>(f)];
    }
    return sum;
}

// What the dice are worth in a row. With the extra bonus the five equal dice also count
// as a full house and as both straights, whatever their face.
std::int32_t RuleScore(int row, const FaceCounts &c, bool extraBonus) {
    auto shows = [&c](int face) { return c[static_cast<std::size_t>(face)] >= 1; };
    auto once = [&c](int face) { return c[static_cast<std::size_t>(face)] == 1; };
    if (row >= 1 && row <= 6) {
        return row * c[static_cast<std::size_t>(row)];
    }
    switch (row) {
    case kThreeOfAKind:
        return AnyCountAtLeast(c, 3) ? SumOfDice(c) : 0;
    case kFourOfAKind:
        return AnyCountAtLeast(c, 4) ? SumOfDice(c) : 0;
    case kFullHouse:
        return (extraBonus || (AnyCountExactly(c, 3) && AnyCountExactly(c, 2))) ? 25 : 0;
    // Every run of four contains 3 and 4, so only the other two faces vary: 1-2, 2-5 or 5-6.
    // Repeats do no harm: 2, 3, 4, 4, 5 scores 30.
    case kSmallStraight: {
        const bool run =
            shows(3) && shows(4) &&
            ((shows(1) && shows(2)) || (shows(2) && shows(5)) || (shows(5) && shows(6)));
        return (extraBonus || run) ? 30 : 0;
    }
    // With 2 to 5 showing once each, one die is left, and it must be a 1 or a 6. A second 4 there
    // fails the test.
    case kLargeStraight: {
        const bool run = once(2) && once(3) && once(4) && once(5) && (once(1) || once(6));
        return (extraBonus || run) ? 40 : 0;
    }
    // An extra five of a kind is worth 0 here because ScoreRow pays it as 100 points added to this
    // row.
    case kQuintaro:
        return (!extraBonus && AnyCountExactly(c, 5)) ? 50 : 0;
    case kChance:
        return SumOfDice(c);
    default:
        return 0;
    }
}

} // namespace

// Slot 0 stays a null pointer, so row numbers index the array directly and row 0 must never be
// dereferenced.
TScoreCard::TScoreCard(const std::string &name) : PlayerName(name) {
    for (int row = 1; row <= kRowCount; ++row) {
        CardLines[static_cast<std::size_t>(row)] =
            std::make_unique<TLines>(static_cast<std::uint8_t>(row), Row(row).MaxScore);
    }
}

TScoreCard::~TScoreCard() = default;

const TLines &TScoreCard::GetLine(int row) const {
    assert(row >= 1 && row <= kRowCount);
    return *CardLines[static_cast<std::size_t>(row)];
}

bool TScoreCard::ScoreRow(std::uint8_t row, const DiceValues &dice) {
    if (!IsScoringRow(row)) {
        return false;
    }
    const FaceCounts counts = CountFaces(dice);
    // The row must already hold at least 50. A Quintaro row that was given up for 0 earns no
    // extras and opens no joker scoring.
    const bool extraBonus = AnyCountExactly(counts, 5) && Line(kQuintaro).GetScore() > 49;
    const std::int32_t score = RuleScore(row, counts, extraBonus);

    // A zero score with an extra five of a kind goes to the Quintaro row, which is used
    // and so refuses it: the player has to pick a row the dice are worth something in.
    // When no free row is, the chosen row takes its zero after all; otherwise the turn
    // could never end.
    int target = row;
    // Example: five 2s with 50 in the Quintaro row and Ones chosen give 0. If Twos is free it
    // would take 10, so Ones is refused; if only Ones and Threes are free, Ones takes the 0.
    if (extraBonus && score == 0 && row != kQuintaro) {
        bool someFreeRowTakes = false;
        for (int r = 1; r <= kRowCount && !someFreeRowTakes; ++r) {
            someFreeRowTakes =
                IsScoringRow(r) && !GetLine(r).IsUsed() && RuleScore(r, counts, true) != 0;
        }
        if (someFreeRowTakes) {
            target = kQuintaro;
        }
    }
    // Tested before anything is written, so a refusal leaves both the card and the bonus
    // untouched.
    if (Line(target).IsUsed()) {
        return false;
    }
    // The target is never the Quintaro row here, since that row is used and was refused above. A
    // first extra turns 50 into 150, and the sums must follow to include it.
    if (extraBonus) {
        Line(kQuintaro).SetScore(Line(kQuintaro).GetScore() + 100);
    }
    Line(target).SetScore(score);
    RecomputeSums();
    return true;
}

// Sums are rebuilt from the rows each time, not added to; unused rows count as 0.
void TScoreCard::RecomputeSums() {
    std::int32_t upper = 0;
    for (int r = 1; r <= 6; ++r) {
        upper += GetLine(r).GetScore();
    }
    Line(kUpperSum).SetScore(upper);
    // 63 is three of each face: 3 x (1+2+3+4+5+6). The bonus is never taken back, as upper rows
    // are written only once.
    if (upper > 62) {
        Line(kUpperBonus).SetScore(35);
    }
    std::int32_t lower = 0;
    for (int r = kThreeOfAKind; r <= kChance; ++r) {
        lower += GetLine(r).GetScore();
    }
    Line(kLowerSum).SetScore(lower);
    // Reads the two sums and the bonus back from their lines, so it has to come last.
    Line(kTotal).SetScore(GetLine(kUpperSum).GetScore() + GetLine(kUpperBonus).GetScore() +
                          GetLine(kLowerSum).GetScore());
}

std::int32_t TScoreCard::GetTotal() const {
    return GetLine(kTotal).GetScore();
}

bool TScoreCard::IsComplete() const {
    for (int r = 1; r <= kChance; ++r) {
        if (IsScoringRow(r) && !GetLine(r).IsUsed()) {
            return false;
        }
    }
    return true;
}

void TScoreCard::ShowMaxColumn(IGridWriter &grid) const {
    grid.SetCellText(0, 0, PlayerName);
    for (int r = 1; r <= kRowCount; ++r) {
        grid.SetCellText(1, r, std::to_string(GetLine(r).GetMaxScore()));
    }
}

void TScoreCard::ShowActualColumn(IGridWriter &grid) const {
    grid.SetCellText(0, 0, PlayerName);
    for (int r = 1; r <= kRowCount; ++r) {
        const TLines &line = GetLine(r);
        // Computed rows are written even before the first score, when they show 0.
        if (!IsScoringRow(r) || line.IsUsed()) {
            grid.SetCellText(2, r, std::to_string(line.GetScore()));
        }
    }
    grid.RepaintNow();
}
