// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Announce.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <array>
#include <utility>

namespace {

// Enough that a reader slow to catch up on a burst of news still finds each note's own
// text, and that no note is told twice in a row, which a reader takes for no change.
constexpr int kNotes = 8;

class TSpokenLine;

// One piece of news: a notification without a widget of its own.
class TNoteInterface : public QAccessibleInterface {
public:
    explicit TNoteInterface(TSpokenLine *line) : Line(line) {}

    bool isValid() const override { return true; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Text : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString Text;

private:
    TSpokenLine *Line;
};

class TSpokenLine : public QWidget {
    Q_OBJECT
public:
    explicit TSpokenLine(QWidget *window) : QWidget(window) {
        setObjectName(QStringLiteral("SpokenLine"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        for (TNoteInterface *&note : Notes) {
            note = new TNoteInterface(this);
            QAccessible::registerAccessibleInterface(note);
        }
        show();
    }
    ~TSpokenLine() override {
        for (TNoteInterface *note : Notes) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(note));
        }
    }
    TSpokenLine(const TSpokenLine &) = delete;
    TSpokenLine &operator=(const TSpokenLine &) = delete;

    TNoteInterface &NextNote() {
        Next = (Next + 1) % kNotes;
        return *Notes[static_cast<std::size_t>(Next)];
    }
    int Count() const { return kNotes; }
    TNoteInterface *Note(int i) const {
        return i >= 0 && i < kNotes ? Notes[static_cast<std::size_t>(i)] : nullptr;
    }
    int IndexOf(const QAccessibleInterface *note) const {
        for (int i = 0; i < kNotes; ++i) {
            if (Notes[static_cast<std::size_t>(i)] == note) {
                return i;
            }
        }
        return -1;
    }

private:
    std::array<TNoteInterface *, kNotes> Notes{};
    int Next = 0;
};

class TLineInterface : public QAccessibleWidget {
public:
    explicit TLineInterface(TSpokenLine *line) : QAccessibleWidget(line, QAccessible::StatusBar) {}
    int childCount() const override { return Line()->Count(); }
    QAccessibleInterface *child(int index) const override { return Line()->Note(index); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return Line()->IndexOf(child);
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

private:
    TSpokenLine *Line() const { return static_cast<TSpokenLine *>(widget()); }
};

QWindow *TNoteInterface::window() const {
    return Line->window()->windowHandle();
}

QAccessibleInterface *TNoteInterface::parent() const {
    return QAccessible::queryAccessibleInterface(Line);
}

QRect TNoteInterface::rect() const {
    return QRect(Line->mapToGlobal(QPoint(0, 0)), Line->size());
}

// Says its text once when its control takes the focus, then goes.
class TSayOnFocus : public QObject {
    Q_OBJECT
public:
    TSayOnFocus(QWidget *control, QString text) : QObject(control), Text(std::move(text)) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            Announce::Say(*static_cast<QWidget *>(watched), Text);
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    QString Text;
};

QAccessibleInterface *SpokenFactory(const QString &key, QObject *object) {
    if (key == QLatin1String("TSpokenLine")) {
        return new TLineInterface(static_cast<TSpokenLine *>(object));
    }
    return nullptr;
}

} // namespace

namespace Announce {

void Say(QWidget &from, const QString &text) {
    if (!QAccessible::isActive() || text.isEmpty()) {
        return;
    }
    static const bool installed = [] {
        QAccessible::installFactory(SpokenFactory);
        return true;
    }();
    (void)installed;
    QWidget *window = from.window();
    auto *line = window->findChild<TSpokenLine *>(QString(), Qt::FindDirectChildrenOnly);
    if (!line) {
        line = new TSpokenLine(window);
    }
    // Told after the focus changes of the handler that has the news: of focus events
    // that come close together a reader speaks only the last.
    QMetaObject::invokeMethod(
        line,
        [line, text] {
            TNoteInterface &note = line->NextNote();
            note.Text = text;
            QAccessibleEvent told(&note, QAccessible::Focus);
            QAccessible::updateAccessibility(&told);
        },
        Qt::QueuedConnection);
}

void SayOnNextFocus(QWidget &control, const QString &text) {
    if (!QAccessible::isActive() || text.isEmpty()) {
        return;
    }
    // One at a time: a second showing before the focus came replaces the first's news.
    for (TSayOnFocus *old : control.findChildren<TSayOnFocus *>(Qt::FindDirectChildrenOnly)) {
        control.removeEventFilter(old);
        delete old;
    }
    control.installEventFilter(new TSayOnFocus(&control, text));
}

} // namespace Announce

#include "Announce.moc"
