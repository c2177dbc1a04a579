// Quintaro - a dice game. MIT licence, see LICENSE.
#include "AppIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>

namespace AppIcon {
namespace {

// The sizes compiled in: the title bar's (16, 24 at one and a half times, 32 at twice),
// the task switcher's and the menus' (32 to 64), and 128 for large HiDPI views. Every
// window hands all of them to the window manager, so the larger installed sizes stay in
// the icon theme, not in every window.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128};

QString PictureName(int size) {
    return QStringLiteral(":/quintaro/icon%1.png").arg(size);
}

} // namespace

// A build without the generated pictures still runs; its windows then carry no icon.
// The pictures are decoded once and shared by every window that asks.
QIcon Icon() {
    static const QIcon icon = [] {
        QIcon made;
        for (int size : kSizes) {
            const QString name = PictureName(size);
            if (QFile::exists(name))
                made.addFile(name, QSize(size, size));
        }
        return made;
    }();
    return icon;
}

QPixmap Picture32() {
    // On a HiDPI screen the larger picture, marked with the screen's pixel ratio, so that
    // the About dialog shows it sharp at the same 32 x 32 points.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return Icon().pixmap(QSize(32, 32), ratio);
}

} // namespace AppIcon
