// Quintaro - a dice game. MIT licence, see LICENSE.
// The players list selects as a plain QListView does: every gesture, run on the game's
// list view and on a plain QListView showing the same rows in a view of the same size,
// leaves the same rows selected and the same row current, near the top of a long list,
// far down it, and in a list shorter than the view.

#include "ChildRun.h"
#include "UniformListView.h"
#include "XSession.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

constexpr int kRowHeight = 13;

// Rows that cost nothing to hold: row r reads "Player r". Counts what the views ask of
// it, which grows with the rows a gesture walks through.
class TRows : public QAbstractListModel {
public:
    explicit TRows(int rows) : Rows(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        ++Asked;
        return parent.isValid() ? 0 : Rows;
    }
    QModelIndex index(int row, int column, const QModelIndex &parent) const override {
        ++Asked;
        return QAbstractListModel::index(row, column, parent);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        ++Asked;
        return QAbstractListModel::flags(index);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        ++Asked;
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return QStringLiteral("Player %1").arg(index.row());
    }

    mutable qint64 Asked = 0;

private:
    int Rows;
};

// Rows as high as the game's, in the plain view too.
class TFixedRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// One step of a gesture.
struct TStep {
    enum TKind {
        Click,  // the mouse on row Row, with Modifiers; the row is scrolled into view first
        Key,    // Key with Modifiers
        ShowTop // the list scrolled so that row Row stands at the top; nothing else changes
    };
    TKind Kind = Click;
    int Row = 0;
    Qt::Key KeyCode = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers;
};
using TGesture = QList<TStep>;

TStep ClickOn(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {TStep::Click, row, Qt::Key_unknown, modifiers};
}
TStep Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {TStep::Key, 0, key, modifiers};
}
TStep ShowAtTop(int row) {
    return {TStep::ShowTop, row, Qt::Key_unknown, Qt::NoModifier};
}

// The selected rows as runs, first and last row of each, in order.
using TRuns = QList<std::pair<int, int>>;

TRuns SelectedRuns(const QItemSelectionModel &selection, int rows) {
    TRuns runs;
    std::vector<bool> marks(static_cast<std::size_t>(rows), false);
    for (const QItemSelectionRange &range : selection.selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            marks[static_cast<std::size_t>(row)] = true;
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (!marks[static_cast<std::size_t>(row)]) {
            continue;
        }
        if (!runs.isEmpty() && runs.last().second == row - 1) {
            runs.last().second = row;
        } else {
            runs.append({row, row});
        }
    }
    return runs;
}

void Run(QListView &view, const TStep &step) {
    switch (step.Kind) {
    case TStep::Click: {
        const QModelIndex index = view.model()->index(step.Row, 0);
        view.scrollTo(index);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, step.Modifiers,
                          view.visualRect(index).center());
        break;
    }
    case TStep::Key:
        QTest::keyClick(&view, step.KeyCode, step.Modifiers);
        break;
    case TStep::ShowTop:
        view.scrollTo(view.model()->index(step.Row, 0), QAbstractItemView::PositionAtTop);
        break;
    }
}

// The current row and the selected runs after each step of gesture, run on view made
// the active window, as the dialog's list is when the player works in it.
struct TState {
    int Current = -1;
    TRuns Selected;
    bool operator==(const TState &other) const {
        return Current == other.Current && Selected == other.Selected;
    }
};
using TTrace = QList<TState>;

// Shows view over rows as the players list stands, active, with the keyboard focus.
bool ShowActive(QListView &view, QAbstractItemModel &rows) {
    view.setItemDelegate(new TFixedRows(&view));
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setModel(&rows);
    // The players list's size.
    view.resize(177, 178);
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view)) {
        return false;
    }
    view.setFocus();
    return true;
}

TTrace Trace(QListView &view, QAbstractItemModel &rows, const TGesture &gesture) {
    if (!ShowActive(view, rows)) {
        return {};
    }
    TTrace trace;
    for (const TStep &step : gesture) {
        Run(view, step);
        trace.append(
            {view.currentIndex().row(), SelectedRuns(*view.selectionModel(), rows.rowCount())});
    }
    view.hide();
    return trace;
}

} // namespace

Q_DECLARE_METATYPE(TGesture)

namespace QTest {
template <> char *toString(const TState &state) {
    QStringList parts;
    for (const auto &[first, last] : state.Selected) {
        parts << (first == last ? QString::number(first)
                                : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return toString(
        QStringLiteral("current %1, selected %2")
            .arg(state.Current)
            .arg(parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char(' '))));
}
} // namespace QTest

class TestListSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsPlainList_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<TGesture>("gesture");
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        const int many = 200000;
        const int last = many - 1;
        QTest::newRow("click") << many << TGesture{ClickOn(5)};
        QTest::newRow("click, then click another") << many << TGesture{ClickOn(5), ClickOn(150000)};
        QTest::newRow("Ctrl-click adds, near and far")
            << many << TGesture{ClickOn(5), ClickOn(9, ctrl), ClickOn(150000, ctrl)};
        QTest::newRow("Ctrl-click takes one out of a range")
            << many << TGesture{ClickOn(5), ClickOn(20, shift), ClickOn(10, ctrl)};
        QTest::newRow("Shift-click far below")
            << many << TGesture{ClickOn(3), ClickOn(150000, shift)};
        QTest::newRow("Shift-click far above")
            << many << TGesture{ShowAtTop(150000), ClickOn(150005), ClickOn(2, shift)};
        QTest::newRow("Shift-click far below, then back above the first row")
            << many << TGesture{ClickOn(1000), ClickOn(50000, shift), ClickOn(10, shift)};
        QTest::newRow("Shift-click on the last row")
            << many << TGesture{ClickOn(7), ClickOn(last, shift)};
        QTest::newRow("Shift-click while the first row is scrolled away")
            << many << TGesture{ClickOn(40), ShowAtTop(120000), ClickOn(120003, shift)};
        QTest::newRow("Ctrl-click far away, then Shift-click from it")
            << many << TGesture{ClickOn(10), ClickOn(100000, ctrl), ClickOn(100, shift)};
        QTest::newRow("Ctrl-click, Shift-click, Ctrl-click, Ctrl+Shift-click")
            << many
            << TGesture{ClickOn(10), ClickOn(30, shift), ClickOn(90000, ctrl),
                        ClickOn(120000, shift | ctrl)};
        QTest::newRow("Shift+Down, Shift+Up")
            << many
            << TGesture{ClickOn(7), Press(Qt::Key_Down, shift), Press(Qt::Key_Down, shift),
                        Press(Qt::Key_Up, shift)};
        QTest::newRow("Shift+Up past the first row")
            << many << TGesture{ClickOn(1), Press(Qt::Key_Up, shift), Press(Qt::Key_Up, shift)};
        QTest::newRow("Shift+Down with the first row scrolled away")
            << many << TGesture{ClickOn(7), ShowAtTop(90000), Press(Qt::Key_Down, shift)};
        QTest::newRow("Shift+End") << many << TGesture{ClickOn(4), Press(Qt::Key_End, shift)};
        QTest::newRow("Shift+End, then Shift+Up")
            << many << TGesture{ClickOn(4), Press(Qt::Key_End, shift), Press(Qt::Key_Up, shift)};
        QTest::newRow("End, then Shift+Home")
            << many << TGesture{Press(Qt::Key_End), Press(Qt::Key_Home, shift)};
        QTest::newRow("Shift+Home from far down")
            << many << TGesture{ClickOn(150000), Press(Qt::Key_Home, shift)};
        QTest::newRow("Shift+End, then Shift+Home across the first row")
            << many
            << TGesture{ClickOn(100000), Press(Qt::Key_End, shift), Press(Qt::Key_Home, shift)};
        QTest::newRow("Shift+Page Down three times")
            << many
            << TGesture{ClickOn(2), Press(Qt::Key_PageDown, shift), Press(Qt::Key_PageDown, shift),
                        Press(Qt::Key_PageDown, shift)};
        QTest::newRow("Shift+Page Up from far down")
            << many
            << TGesture{ClickOn(150000), Press(Qt::Key_PageUp, shift),
                        Press(Qt::Key_PageUp, shift)};
        QTest::newRow("Shift+Page Up past the first row")
            << many << TGesture{ClickOn(5), Press(Qt::Key_PageUp, shift)};
        QTest::newRow("Shift+Page Down past the last row")
            << many << TGesture{ClickOn(last - 3), Press(Qt::Key_PageDown, shift)};
        QTest::newRow("Ctrl+arrows move, Ctrl+Space adds, Shift+End extends")
            << many
            << TGesture{ClickOn(2), Press(Qt::Key_Down, ctrl), Press(Qt::Key_Down, ctrl),
                        Press(Qt::Key_Space, ctrl), Press(Qt::Key_End, shift)};
        QTest::newRow("Ctrl+A") << many << TGesture{ClickOn(3), Press(Qt::Key_A, ctrl)};
        QTest::newRow("Ctrl+A, then Ctrl-click takes one out far down")
            << many << TGesture{Press(Qt::Key_A, ctrl), ClickOn(150000, ctrl)};
        QTest::newRow("Ctrl+A, then Shift-click")
            << many << TGesture{ClickOn(90000), Press(Qt::Key_A, ctrl), ClickOn(30, shift)};
        QTest::newRow("a million rows: Shift+End, Shift-click back")
            << 1000000 << TGesture{ClickOn(12), Press(Qt::Key_End, shift), ClickOn(500000, shift)};
        QTest::newRow("a list shorter than the view: Shift+Page Down, Shift+End, Shift+Home")
            << 6
            << TGesture{ClickOn(2), Press(Qt::Key_PageDown, shift), Press(Qt::Key_End, shift),
                        Press(Qt::Key_Home, shift)};
        QTest::newRow("a list a few rows longer than the view: Shift-click, Shift+Page Down")
            << 20
            << TGesture{ClickOn(1), ClickOn(19, shift), Press(Qt::Key_PageUp, shift),
                        Press(Qt::Key_PageDown, shift)};
    }
    void sameAsPlainList() {
        QFETCH(int, rows);
        QFETCH(TGesture, gesture);
        TRows model(rows);
        TUniformListView game(kRowHeight);
        QListView plain;
        const TTrace expected = Trace(plain, model, gesture);
        QCOMPARE(expected.size(), gesture.size());
        QCOMPARE(Trace(game, model, gesture), expected);
        QCOMPARE(game.viewport()->size(), plain.viewport()->size());
    }

    // A range selection asks the model about the rows in view and the ends of the range,
    // not about every row of the range, however long the list: it stays as quick at ten
    // million rows as at a thousand. Run once more with a screen reader's interface to
    // the views on (rangesWithAScreenReader), which hears of each change of selection.
    void rangesAskOnlyOfRowsInView_data() {
        QTest::addColumn<TGesture>("gesture");
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        QTest::newRow("Shift-click far below") << TGesture{ClickOn(3), ClickOn(900000, shift)};
        QTest::newRow("Shift-click far above") << TGesture{ClickOn(900000), ClickOn(2, shift)};
        QTest::newRow("Shift+End") << TGesture{ClickOn(3), Press(Qt::Key_End, shift)};
        QTest::newRow("Shift+Home") << TGesture{Press(Qt::Key_End), Press(Qt::Key_Home, shift)};
        QTest::newRow("Shift+Up after Shift+End")
            << TGesture{ClickOn(3), Press(Qt::Key_End, shift), Press(Qt::Key_Up, shift)};
        QTest::newRow("Shift+Page Down after Shift+End, Shift+Home") << TGesture{
            Press(Qt::Key_End), Press(Qt::Key_Home, shift), Press(Qt::Key_PageDown, shift)};
        QTest::newRow("Ctrl+A") << TGesture{ClickOn(3), Press(Qt::Key_A, ctrl)};
        QTest::newRow("Ctrl-click in a whole selection")
            << TGesture{Press(Qt::Key_A, ctrl), ClickOn(500000, ctrl)};
    }
    void rangesAskOnlyOfRowsInView() {
        QFETCH(TGesture, gesture);
        TRows model(1000000);
        TUniformListView view(kRowHeight);
        QVERIFY(ShowActive(view, model));
        if (qEnvironmentVariableIsSet("QUINTARO_EXPECT_SCREEN_READER")) {
            QTRY_VERIFY(QAccessible::isActive());
        }
        for (qsizetype i = 0; i + 1 < gesture.size(); ++i) {
            Run(view, gesture[i]);
        }
        QCoreApplication::processEvents();
        model.Asked = 0;
        Run(view, gesture.last());
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        // The rows in view, each painted, and a few more.
        QVERIFY2(model.Asked < 5000, qPrintable(QStringLiteral("%1 questions").arg(model.Asked)));
        QVERIFY(view.selectionModel()->hasSelection());
    }

    // A screen reader hears of each change of selection as from a plain QListView, the
    // same kinds of news in the same order, each naming a row the change selected or
    // left unselected (which row of a range QListView names depends on how its ranges
    // happen to be cut). Only in the child that rangesWithAScreenReader runs, where the
    // screen reader's interface is on.
    void screenReaderHearsAsFromPlainList_data() {
        QTest::addColumn<TGesture>("gesture");
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        QTest::newRow("click, Ctrl-click, Shift-click, click")
            << TGesture{ClickOn(5), ClickOn(9, ctrl), ClickOn(2000, shift), ClickOn(7)};
        QTest::newRow("Shift+End, Shift+Up, Shift+Home")
            << TGesture{ClickOn(4), Press(Qt::Key_End, shift), Press(Qt::Key_Up, shift),
                        Press(Qt::Key_Home, shift)};
        QTest::newRow("Ctrl+A, Ctrl-click, click")
            << TGesture{ClickOn(3), Press(Qt::Key_A, ctrl), ClickOn(1500, ctrl), ClickOn(8)};
    }
    void screenReaderHearsAsFromPlainList() {
        QFETCH(TGesture, gesture);
        if (!qEnvironmentVariableIsSet("QUINTARO_EXPECT_SCREEN_READER")) {
            QSKIP("run by rangesWithAScreenReader, with a screen reader's interface on");
        }
        QTRY_VERIFY(QAccessible::isActive());
        TRows model(3000);
        // Each piece of news: its kind, and whether the row it names has the state it
        // tells of.
        using THeard = QList<std::pair<int, bool>>;
        static THeard *heard = nullptr;
        static QListView *from = nullptr;
        const auto hear = [&model, &gesture](QListView &view) {
            THeard news;
            heard = &news;
            from = &view;
            QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
                const QAccessible::Event type = event->type();
                if (event->object() != from ||
                    (type != QAccessible::SelectionAdd && type != QAccessible::SelectionRemove)) {
                    return;
                }
                const bool selected =
                    from->selectionModel()->isSelected(from->model()->index(event->child(), 0));
                heard->append({int(type), selected == (type == QAccessible::SelectionAdd)});
            });
            Trace(view, model, gesture);
            QAccessible::installUpdateHandler(nullptr);
            return news;
        };
        TUniformListView game(kRowHeight);
        QListView plain;
        const THeard expected = hear(plain);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(hear(game), expected);
    }

    void rangesWithAScreenReader() {
        if (!qEnvironmentVariableIsSet("QUINTARO_LIST_SCREEN_READER")) {
            QSKIP("run as tst_listselection_screenreader, on a private X server");
        }
        TXvfb desktop;
        QString error;
        QVERIFY2(desktop.Start(&error), qPrintable(error));
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QString launcher;
        for (const char *path :
             {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
            if (QFile::exists(QString::fromLatin1(path))) {
                launcher = QString::fromLatin1(path);
            }
        }
        QVERIFY2(!launcher.isEmpty(), "no at-spi-bus-launcher (package at-spi2-core)");
        // The accessibility bus comes up in the child's own session bus; Qt waits for it
        // to appear and then starts to tell it what the views do.
        ChildRun::TChild child;
        child.Program = QStringLiteral("/bin/sh");
        child.Arguments = QStringList{
            QStringLiteral("-c"),
            QStringLiteral("\"$0\" --launch-immediately & exec \"$1\" rangesAskOnlyOfRowsInView "
                           "screenReaderHearsAsFromPlainList"),
            launcher, QCoreApplication::applicationFilePath()};
        child.Env.insert(QStringLiteral("DISPLAY"), desktop.Display());
        child.Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.Env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        child.Env.insert(QStringLiteral("QUINTARO_EXPECT_SCREEN_READER"), QStringLiteral("1"));
        // The accessibility bus's socket goes here, not into a folder another run shares.
        child.Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        child.Env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        child.Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        child.Env.remove(QStringLiteral("QUINTARO_LIST_SCREEN_READER"));
        if (child.Env.contains(QStringLiteral("ASAN_OPTIONS"))) {
            // libxkbcommon-x11 hands strndup a buffer without a terminating zero.
            child.Env.insert(QStringLiteral("ASAN_OPTIONS"),
                             child.Env.value(QStringLiteral("ASAN_OPTIONS")) +
                                 QStringLiteral(":strict_string_checks=0"));
        }
        child.SessionBus = true;
        child.MergeErrors = true;
        const ChildRun::TResult result = ChildRun::Run(child);
        QVERIFY2(result.Problem().isEmpty(), qPrintable(result.Problem()));
    }

    // Selecting every row of a long list holds the window for a moment: the busy cursor
    // shows meanwhile, and the normal one comes back after.
    void selectAllShowsTheBusyCursor() {
        TRows model(1000000);
        TUniformListView view(kRowHeight);
        QVERIFY(ShowActive(view, model));
        QList<bool> busy;
        connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this, [&busy] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            busy << (cursor != nullptr && cursor->shape() == Qt::WaitCursor);
        });
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(busy, QList<bool>{true});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(SelectedRuns(*view.selectionModel(), model.rowCount()),
                 (TRuns{{0, model.rowCount() - 1}}));
    }
};

QTEST_MAIN(TestListSelection)
#include "tst_listselection.moc"
