// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// How long a start waits for the game that holds its folder, on every system.
namespace SingleGameWait {

// A start reaches the folder's game at once, unless it meets the game between its lock
// and its listening, or the game's event loop is held up (a large roster being read,
// or a game that hangs). After this long without an answer the player is told what the
// start waits for...
constexpr int kNoticeMs = 1000;
// ... and after this long the start ends. A request that was taken stays for the game
// to answer when it can.
constexpr int kGiveUpMs = 10000;
// Between two tries, while the game cannot be reached; and the longest the events wait.
constexpr int kRetryMs = 20;

} // namespace SingleGameWait
