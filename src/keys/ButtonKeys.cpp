// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace ButtonKeys {
namespace {

bool IsEnter(const QKeyEvent &key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

class TEnterClicks : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button ||
            !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))) {
            return false;
        }
        const auto &key = static_cast<const QKeyEvent &>(*event);
        // Key events reach a button only while it has the focus (or when sent to it).
        if (!IsEnter(key)) {
            return false;
        }
        // Held down, Enter presses once, as the space bar does.
        if (button->isEnabled() && !key.isAutoRepeat()) {
            button->click();
        }
        return true;
    }
};

} // namespace

void Install() {
    static QPointer<TEnterClicks> filter;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || filter) {
        return;
    }
    filter = new TEnterClicks(app);
    app->installEventFilter(filter);
}

} // namespace ButtonKeys
