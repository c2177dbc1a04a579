// Quintaro - a dice game. MIT licence, see LICENSE.
// The players list selects as a plain QListView does: every gesture, run on the game's
// list view and on a plain QListView showing the same rows in a view of the same size,
// leaves the same rows selected and the same row current, near the top of a long list,
// far down it, and in a list shorter than the view.

#include "UniformListView.h"

#include <QAbstractListModel>
#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

constexpr int kRowHeight = 13;

// Rows that cost nothing to hold: row r reads "Player r".
class TRows : public QAbstractListModel {
public:
    explicit TRows(int rows) : Rows(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : Rows;
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return QStringLiteral("Player %1").arg(index.row());
    }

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
