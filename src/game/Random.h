// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <cstdint>

// The game's only source of random numbers. The player dialog seeds it from the clock
// when the players are picked; tests seed it with a fixed value.
namespace Random {

// Seeds from the time of day in universal time, as milliseconds since midnight.
void Randomize();
void Seed(std::uint32_t seed);
// A uniform whole number from 0 to bound - 1; bound must be at least 1.
std::int32_t Below(std::int32_t bound);

} // namespace Random
