// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Random.h"

#include <cassert>
#include <chrono>
#include <random>

namespace Random {
namespace {

std::mt19937 &Generator() {
    static std::mt19937 generator;
    return generator;
}

} // namespace

void Randomize() {
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    const auto sinceMidnight = now.count() % (24LL * 60 * 60 * 1000);
    Seed(static_cast<std::uint32_t>(sinceMidnight));
}

void Seed(std::uint32_t seed) {
    Generator().seed(seed);
}

std::int32_t Below(std::int32_t bound) {
    assert(bound >= 1);
    // Built on the generator's raw output rather than std::uniform_int_distribution so a
    // seed gives the same rolls with every standard library.
    const std::uint32_t range = static_cast<std::uint32_t>(bound);
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % range + 1) % range;
    std::uint32_t draw;
    do {
        draw = static_cast<std::uint32_t>(Generator()());
    } while (draw > limit);
    return static_cast<std::int32_t>(draw % range);
}

} // namespace Random
