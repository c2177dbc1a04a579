// Quintaro - a dice game. MIT licence, see LICENSE.
#include "FocusMarks.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace FocusMarks {
namespace {

constexpr int kWidth = 2;
constexpr int kRoomyHeight = 24;

// The application's style, with the strong mark drawn over focused buttons.
class TFocusStyle : public QProxyStyle {
public:
    explicit TFocusStyle(const QString &baseKey) : QProxyStyle(baseKey) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton) {
            // Inside the bevel where there is room; on a low button (the player dialog's
            // are 18 pixels high) at its edge, clear of the caption.
            const int inset = option->rect.height() >= kRoomyHeight ? 3 : 1;
            Mark(option, painter, option->rect.adjusted(inset, inset, -inset, -inset));
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ToolButton) {
            Mark(option, painter, option->rect.adjusted(1, 1, -1, -1));
        }
    }

private:
    static void Mark(const QStyleOption *option, QPainter *painter, const QRect &box) {
        if (option->state & State_HasFocus) {
            Draw(*painter, box, option->palette.color(QPalette::ButtonText));
        }
    }
};

QStyle *FocusStyle() {
    static QPointer<TFocusStyle> style;
    if (!style) {
        const QString base = QApplication::style() ? QApplication::style()->name() : QString();
        style = new TFocusStyle(base);
        // Lives as long as the application, like the application's own style.
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

void Apply(QWidget &control) {
    control.setStyle(FocusStyle());
}

void Draw(QPainter &painter, const QRect &box, const QColor &ink) {
    if (box.width() <= 2 * kWidth || box.height() <= 2 * kWidth) {
        return;
    }
    painter.save();
    QPen pen(ink, kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(box).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
    painter.restore();
}

} // namespace FocusMarks
