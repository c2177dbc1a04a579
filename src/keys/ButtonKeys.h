// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// Enter presses the button that has the focus.
//
// A push button takes the space bar from Qt, but Enter only when it is a dialog's
// default button. The game's windows have no default buttons, on purpose (Enter in the
// player dialog's name box must add nothing), so Enter and the keypad's Enter are given
// to the focused button here, in every window of the program.
namespace ButtonKeys {

// Installs the key handling on the application; further calls do nothing. Every window
// of the game calls it when it is made, so windows made in tests get it too.
void Install();

} // namespace ButtonKeys
