// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// The busy cursor over the game's windows while a step that may take a while (a large
// roster read or rewritten) holds the GUI thread: set when made, restored when the step
// ends, by an error too. Made inside a handler's error guard, so the error box that
// follows a failure comes up with the normal cursor.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
