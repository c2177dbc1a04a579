// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// The game's folder fixture lives with the other shared fixtures; this name stays for
// the tests that still list it beside them.
#include "../common/GameFolder.h"
