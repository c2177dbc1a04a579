// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// What the benchmark's reference windows share with the game's main window: its place,
// its client size (outer 392 x 528 less a 4-pixel frame and a 23-pixel caption) and the
// money-green background of its client area.
namespace WindowPlace {
constexpr int kLeft = 292;
constexpr int kTop = 261;
constexpr int kWidth = 392 - 2 * 4;
constexpr int kHeight = 528 - 23 - 2 * 4;

inline const QColor kMoneyGreen(192, 220, 192);

// A client area filled with the game's background, as the main window's is.
inline QWidget *GreenArea(QWidget *parent) {
    auto *area = new QWidget(parent);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, kMoneyGreen);
    area->setPalette(palette);
    area->setAutoFillBackground(true);
    return area;
}
} // namespace WindowPlace
