// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Die.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

// A die as the player sees it, read from the button itself: whether it is on show, the
// column its left edge stands in, the picture its icon gives.
namespace DieView {

// The left edge of the Rolled column of the window's dice (and of the dice tests make);
// the Saved column lies 100 pixels to its right.
constexpr int kRolledLeft = 20;
constexpr int kSavedShift = 100;

// Not a state: what StateOf gives for a die on show in neither column, so that it
// compares unequal to every state.
constexpr TDieState kNoColumn = static_cast<TDieState>(0xFF);

// dsHidden when the die is not on show (a die of its own: not shown; a die in a window:
// hidden within it), else the column its left edge stands in.
inline TDieState StateOf(const TDie &die, int rolledLeft = kRolledLeft) {
    const QWidget *parent = die.parentWidget();
    if (parent ? !die.isVisibleTo(parent) : !die.isVisible()) {
        return dsHidden;
    }
    if (die.x() == rolledLeft) {
        return dsRolled;
    }
    return die.x() == rolledLeft + kSavedShift ? dsSaved : kNoColumn;
}

// The picture the die's icon gives at its icon size, at `scale` device pixels a point,
// premultiplied so that fully transparent pixels compare equal whatever colour they
// carried. Asking at a scale above 1 makes the die take its larger face, as a HiDPI
// screen does.
inline QImage Picture(const TDie &die, qreal scale = 1.0) {
    QImage image = die.icon().pixmap(die.iconSize(), scale).toImage();
    image.setDevicePixelRatio(1.0);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A face picture as Picture gives it: premultiplied.
inline QImage Comparable(const QImage &image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace DieView
