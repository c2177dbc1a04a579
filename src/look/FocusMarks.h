// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

class QColor;
class QPainter;
class QRect;
class QWidget;

// A focus mark a player sees at a glance. The desktop styles mark a focused button with
// a thin line in the selection colour, which is easily lost on the game's coloured
// panels; a control given to Apply draws a two-pixel frame in its text colour inside
// its edge while it has the keyboard focus.
namespace FocusMarks {

// For push buttons (the Roll button, the dice, the dialogs' buttons) and tool buttons
// (the browser arrows).
void Apply(QWidget &control);

// Draws the mark inside the edge of box in ink: what Apply's controls show, for a control
// that paints its own (the dice). A box too small to hold it gets none.
void Draw(QPainter &painter, const QRect &box, const QColor &ink);

} // namespace FocusMarks
