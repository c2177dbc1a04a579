// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// Where the benchmark's reference windows stand: the game's main window's place and
// client size (outer 392 x 528 less a 4-pixel frame and a 23-pixel caption).
namespace WindowPlace {
constexpr int kLeft = 292;
constexpr int kTop = 261;
constexpr int kWidth = 392 - 2 * 4;
constexpr int kHeight = 528 - 23 - 2 * 4;
} // namespace WindowPlace
