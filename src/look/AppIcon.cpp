// Quintaro - a dice game. MIT licence, see LICENSE.
#include "AppIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <optional>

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

// The icon's pictures are decoded when something first asks for one of them, not when
// the icon is made: a window holds its icon long before the window system wants it.
class TLazyIconEngine : public QIconEngine {
public:
    TLazyIconEngine() {
        for (int size : kSizes) {
            if (QFile::exists(PictureName(size)))
                Sizes << QSize(size, size);
        }
    }

    QIconEngine *clone() const override { return new TLazyIconEngine(*this); }
    bool isNull() override { return Sizes.isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return Sizes; }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        if (QPixmap picture = OneSize(size, mode, 1.0); !picture.isNull())
            return picture;
        return Made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        if (QPixmap picture = OneSize(size, mode, scale); !picture.isNull())
            return picture;
        return Made().pixmap(size / scale, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    // A window system's request: every compiled-in size once, each as it is. Decoded for
    // that call alone, so that the window's icon does not keep all its pictures for the
    // whole run. Any other request goes to the icon of all the pictures.
    QPixmap OneSize(const QSize &size, QIcon::Mode mode, qreal scale) const {
        if (Pictures || mode != QIcon::Normal || scale != 1.0 || !Sizes.contains(size))
            return QPixmap();
        return QPixmap::fromImage(QImage(PictureName(size.width())));
    }

    const QIcon &Made() {
        if (!Pictures) {
            QIcon made;
            for (const QSize &size : Sizes)
                made.addFile(PictureName(size.width()), size);
            Pictures = made;
        }
        return *Pictures;
    }

    QList<QSize> Sizes;
    std::optional<QIcon> Pictures;
};

} // namespace

// A build without the generated pictures still runs; its windows then carry no icon.
// One icon is shared by every window that asks, so its pictures are decoded once.
QIcon Icon() {
    static const QIcon icon(new TLazyIconEngine);
    return icon;
}

QPixmap Picture32() {
    // On a HiDPI screen the larger picture, marked with the screen's pixel ratio, so that
    // the About dialog shows it sharp at the same 32 x 32 points.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return Icon().pixmap(QSize(32, 32), ratio);
}

} // namespace AppIcon
