// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

class QDialog;
class QLabel;
class QRect;
class QWidget;

// The look the game's dialogs share: a fixed-size, sky-blue window with only a close
// box, the application icon, and an 11-pixel sans font.
namespace DialogLook {

inline const QColor kSkyBlue(166, 202, 240);
inline const QColor kMoneyGreen(192, 220, 192);

// No resizing, no maximise or help button: the frame offers only the close box.
constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The dialogs' font at the given pixel height. The condensed face keeps the texts within
// their pixel places; the plain one stands in where it is not installed.
QFont Font(int pixelSize);

// Object name, caption, icon, fixed client size, sky-blue background, the 11-pixel font.
void SetUp(QDialog &dialog, const QString &objectName, const QString &caption, int width,
           int height);

// A plain-text label in blue bold at the given pixel height. It grows past its place
// rather than cut its text where only a wider face than the condensed one is installed.
QLabel *BlueLabel(QWidget *parent, const QString &text, const QRect &place, int pixelSize);

} // namespace DialogLook
