// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstdint>

// One row of a score card: its number, its printed maximum, its value and whether a
// value has ever been stored in it.
class TLines {
public:
    TLines(std::uint8_t lineNo, std::int32_t maxScore) : LineNo(lineNo), MaxScore(maxScore) {}

    // Stores a value and marks the row used. It does not look at Used: the card decides
    // whether a row may be written again.
    void SetScore(std::int32_t value) {
        Score = value;
        Used = true;
    }
    std::int32_t GetScore() const { return Score; }
    std::int32_t GetMaxScore() const { return MaxScore; }
    bool IsUsed() const { return Used; }
    std::uint8_t GetLineNo() const { return LineNo; }

private:
    std::uint8_t LineNo;
    std::int32_t MaxScore;
    std::int32_t Score = 0;
    bool Used = false;
};
