// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ScreenFit {
namespace {

int Clamp(int value, int low, int high) {
    // A frame wider than the area keeps its left edge (or top) inside it.
    return std::max(low, std::min(value, high));
}

QRect AvailableArea(const QWidget &window, const QPoint &designed) {
    const QScreen *screen = QGuiApplication::screenAt(designed);
    if (!screen) {
        screen = window.screen();
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect();
}

// A window whose frame is larger than the area gives up the difference, as far as its
// minimum size lets it; a window of fixed size keeps its size.
void ShrinkToFit(QWidget &window, const QRect &area) {
    const QSize over = FrameSize(window) - area.size();
    QSize client = window.size();
    if (over.width() > 0) {
        client.setWidth(std::max(window.minimumWidth(), client.width() - over.width()));
    }
    if (over.height() > 0) {
        client.setHeight(std::max(window.minimumHeight(), client.height() - over.height()));
    }
    if (client != window.size()) {
        window.resize(client);
    }
}

void MoveFitted(QWidget &window, const QPoint &designed) {
    const QRect area = AvailableArea(window, designed);
    if (!area.isValid()) {
        window.move(designed);
        return;
    }
    ShrinkToFit(window, area);
    window.move(Fit(designed, FrameSize(window), area));
}

// Fits the window when the program shows it: the first time at its designed place, later
// where it stood (the player may have moved it), kept inside the screen it is now on.
// The shows the window system sends (a window restored from an icon) leave it alone.
class TKeeper : public QObject {
public:
    TKeeper(QWidget &window, const QPoint &designed) : QObject(&window), Designed(designed) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched == parent()) {
            auto &window = static_cast<QWidget &>(*watched);
            MoveFitted(window, Shown ? window.pos() : Designed);
            Shown = true;
        }
        return false;
    }

private:
    QPoint Designed;
    bool Shown = false;
};

} // namespace

QPoint Fit(const QPoint &designed, const QSize &frame, const QRect &available) {
    return {
        Clamp(designed.x(), available.left(), available.left() + available.width() - frame.width()),
        Clamp(designed.y(), available.top(),
              available.top() + available.height() - frame.height())};
}

QSize FrameSize(const QWidget &window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (window.isVisible() && frame.size() != client.size()) {
        return frame.size();
    }
    return client.size() + QSize(2 * kFrameSide, kCaptionHeight + 2 * kFrameSide);
}

void Keep(QWidget &window, const QPoint &designed) {
    auto *keeper = new TKeeper(window, designed);
    window.installEventFilter(keeper);
    MoveFitted(window, designed);
}

} // namespace ScreenFit
