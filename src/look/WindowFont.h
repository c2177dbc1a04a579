// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QFont>
#include <QString>

// The main window's font, DejaVu Sans of 11 pixels. The application's default font is
// the same: a control that lays out text before it takes its window's font (a line
// edit does, as it is made) then finds the face already loaded instead of looking up
// another one.
inline QFont WindowFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}
