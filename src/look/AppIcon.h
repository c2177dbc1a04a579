// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QIcon>
#include <QPixmap>

// The application icon, a white die face with four black pips, carried by every
// window (16 x 16) and shown by the About dialog (32 x 32).
namespace AppIcon {
QIcon Icon();
QPixmap Picture32();
} // namespace AppIcon
