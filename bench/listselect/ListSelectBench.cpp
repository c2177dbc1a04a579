// Quintaro - a dice game. MIT licence, see LICENSE.
// The range selections of the players list at 10^7 rows (QUINTARO_BENCH_ROWS sets
// another count): Shift-click far from the first row, Shift+End, Shift+Home, Shift+Page
// Down, Shift+Down, Ctrl+A, Ctrl-click in a whole selection, and a plain click for
// comparison. Each gesture is timed from its input event until the list has repainted,
// on the game's list view and, in the same run, on a plain QListView over the same rows;
// each runs five times and the median is shown, in milliseconds, with the ratio of the
// game's view to the plain one. The plain view's own layout of the rows, when it is
// given the model, is shown too (the game's view has none).

#include "UniformListView.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both views get this height, the game's through its constructor and the plain one through
// TFixedRows, so a page holds about the same number of rows in each.
constexpr int kRowHeight = 13;
constexpr int kRepeats = 5;

// Keeps only the row count and makes each text when asked, so ten million rows take no memory in
// the model and the figures belong to the views.
class TRows : public QAbstractListModel {
public:
    explicit TRows(int rows) : Rows(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        // A flat list: a valid parent is itself a row and has no children.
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

class TFixedRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// Drains posted events first, then whatever else is pending, such as a layout the view has put
// off.
void Settle() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void Click(QListView &view, int row, Qt::KeyboardModifiers modifiers) {
    const QModelIndex index = view.model()->index(row, 0);
    // visualRect depends on the scroll position, so the row must be in view before its centre is
    // taken. A gesture that calls Click as its timed part pays for this scroll too, unless Prepare
    // has already brought the row into view.
    view.scrollTo(index);
    Settle();
    const QPointF at = view.visualRect(index).center();
    const QPointF global = view.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(view.viewport(), &press);
    // The buttons argument is the state after the event: left is held on the press, none on the
    // release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(view.viewport(), &release);
}

void Key(QListView &view, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&view, &release);
}

struct TGesture {
    const char *Name;
    std::function<void(QListView &, int)> Prepare; // untimed
    std::function<void(QListView &, int)> Act;     // timed, with the repaint after
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with five
// values, 5 / 2 = 2 picks the third smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeGesture(QListView &view, int rows, const TGesture &gesture) {
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        // Drops the current row as well as the selection, so no repeat starts from the row the
        // last one ended on.
        view.selectionModel()->clear();
        view.scrollToTop();
        Settle();
        gesture.Prepare(view, rows);
        // Finishes the work Prepare has queued, which would otherwise be counted in the gesture.
        Settle();
        QElapsedTimer timer;
        timer.start();
        gesture.Act(view, rows);
        Settle();
        // repaint() paints at once instead of queueing an update, so the painting falls inside the
        // timed span.
        view.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

// The view is shown and settled before it gets the model, so the printed time covers taking the
// model, its layout and the first paint, but not opening the window. The model is not owned by the
// view and must outlive it.
void SetUp(QListView &view, QAbstractItemModel &model) {
    view.setItemDelegate(new TFixedRows(&view));
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.resize(177, 178);
    view.show();
    view.activateWindow();
    Settle();
    QElapsedTimer timer;
    timer.start();
    view.setModel(&model);
    Settle();
    view.viewport()->repaint();
    std::printf("  given the model: %.1f ms; a screen reader's interface %s\n",
                double(timer.nsecsElapsed()) / 1e6, QAccessible::isActive() ? "on" : "off");
    view.setFocus();
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must precede QApplication, which chooses its platform plugin when constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const char *wanted = std::getenv("QUINTARO_BENCH_ROWS");
    // Text that is not a number gives 0 and so 100 rows; that minimum keeps rows 3, n / 2 and n -
    // 1 distinct.
    const int rows = wanted != nullptr ? std::max(100, std::atoi(wanted)) : 10000000;
    // Constants of enum type, so the lambdas below can use them without capturing.
    const auto none = Qt::NoModifier;
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    const std::vector<TGesture> gestures{
        {"click", [](QListView &v, int) { Click(v, 3, none); },
         [](QListView &v, int n) { Click(v, n / 2, none); }},
        {"Shift-click on the last row",
         [](QListView &v, int n) {
             Click(v, 3, none);
             // Moves the view but not the current row: the range still starts at row 3, and the
             // timed click has no long scroll to make.
             v.scrollTo(v.model()->index(n - 1, 0));
         },
         [](QListView &v, int n) { Click(v, n - 1, shift); }},
        {"Shift-click on the first row, from the last",
         [](QListView &v, int n) {
             Click(v, n - 1, none);
             v.scrollToTop();
         },
         [](QListView &v, int) { Click(v, 0, shift); }},
        {"Shift+End", [](QListView &v, int) { Click(v, 3, none); },
         [](QListView &v, int) { Key(v, Qt::Key_End, shift); }},
        {"Shift+Home, from the last row", [](QListView &v, int n) { Click(v, n - 1, none); },
         [](QListView &v, int) { Key(v, Qt::Key_Home, shift); }},
        {"Shift+Page Down, after Shift+End",
         [](QListView &v, int) {
             Click(v, 3, none);
             Key(v, Qt::Key_End, shift);
             // Shift keeps the anchor at row 3: End selects 3 to n - 1, Home swings that to 0 to
             // 3, and the timed Page Down then starts from the top row.
             Key(v, Qt::Key_Home, shift);
         },
         [](QListView &v, int) { Key(v, Qt::Key_PageDown, shift); }},
        {"Shift+Up, after Shift+End",
         [](QListView &v, int) {
             Click(v, 3, none);
             // Leaves rows 3 to n - 1 selected, so the timed Shift+Up gives up just one row of a
             // huge range.
             Key(v, Qt::Key_End, shift);
         },
         [](QListView &v, int) { Key(v, Qt::Key_Up, shift); }},
        {"Ctrl+A", [](QListView &v, int) { Click(v, 3, none); },
         [](QListView &v, int) { Key(v, Qt::Key_A, ctrl); }},
        {"Ctrl-click in the middle, all selected",
         [](QListView &v, int n) {
             // The timed Ctrl-click then takes one row out of the whole: of 10000000 rows, 0 to
             // 4999999 and 5000001 to 9999999 stay selected.
             Key(v, Qt::Key_A, ctrl);
             v.scrollTo(v.model()->index(n / 2, 0));
         },
         [](QListView &v, int n) { Click(v, n / 2, ctrl); }},
    };

    // Declared before both views so that it outlives them; each view dies at the end of its block,
    // so only one is attached at a time.
    TRows model(rows);
    std::vector<double> game;
    std::vector<double> plain;
    {
        std::printf("game's list view, %d rows\n", rows);
        TUniformListView view(kRowHeight);
        SetUp(view, model);
        for (const TGesture &g : gestures) {
            game.push_back(TimeGesture(view, rows, g));
        }
    }
    {
        std::printf("plain QListView, %d rows\n", rows);
        QListView view;
        SetUp(view, model);
        for (const TGesture &g : gestures) {
            plain.push_back(TimeGesture(view, rows, g));
        }
    }
    std::printf("\n%-45s %10s %10s %8s\n", "gesture", "game (ms)", "plain (ms)", "ratio");
    // Both result lists were filled in the order of gestures, one value for each, so one index
    // serves all three.
    for (std::size_t i = 0; i < gestures.size(); ++i) {
        // A ratio below 1 means the game's view was faster: 2 ms against 8 ms prints 0.250.
        std::printf("%-45s %10.2f %10.2f %8.3f\n", gestures[i].Name, game[i], plain[i],
                    game[i] / plain[i]);
    }
    return 0;
}
