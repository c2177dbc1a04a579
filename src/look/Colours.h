// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The game's colours, defined once for every window, and the palettes made of them.
//
// A window that paints its own background must also choose the text drawn on it:
// taking the text colours from the desktop puts a dark theme's light text on the
// game's light cells. So every window and control that sets a background gets a whole
// palette here, every role in every colour group, and no desktop colour reaches a text
// of the game.
namespace Colours {

inline const QColor kMoneyGreen(192, 220, 192);
inline const QColor kSkyBlue(166, 202, 240);
inline const QColor kCream(255, 251, 240);
inline const QColor kBlue(0, 0, 255);
inline const QColor kWindow(255, 255, 255);
inline const QColor kWindowText(0, 0, 0);
inline const QColor kButtonFace(240, 240, 240);
inline const QColor kHighlight(0, 84, 166);
inline const QColor kHighlightText(255, 255, 255);
// Disabled text: no contrast is owed to it, but it must stay legible on every
// background the game uses.
inline const QColor kGrayText(96, 96, 96);

// The game's light palette with the given background (QPalette::Window): black text,
// white edit and list fields, button-face buttons, a dark blue selection with white
// text that stays the same when the window is inactive.
QPalette Palette(const QColor &background = kButtonFace);

// Gives the widget the whole game palette with that background, and fills its
// background with it.
void Paint(QWidget &widget, const QColor &background);

// Sets one colour role in all three groups of the widget's palette (the disabled
// group of a text role excepted, which keeps the grey), leaving the rest as it is.
void SetRole(QWidget &widget, QPalette::ColorRole role, const QColor &colour);

} // namespace Colours
