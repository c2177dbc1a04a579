// Quintaro - a dice game. MIT licence, see LICENSE.
#include "UniformListView.h"

#include "BusyCursor.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>

// Answers a list's geometry by arithmetic on two numbers: the row height, held to at least 1 so
// that it can divide, and the vertical scroll bar's value, which counts pixels. visualRect goes
// from a row to its rectangle, indexAt from a point to its row and RowsIn from a rectangle to a
// range of rows; painting and selection build on these. updateGeometries derives the bar's range
// from the row count and the viewport's height, so it has to run after either changes and before
// scrollTo, which clamps to that range. Products of row and height are taken in 64 bits, as a long
// list can exceed int.
TUniformListView::TUniformListView(int rowHeight, QWidget *parent)
    : QListView(parent), RowHeight(std::max(1, rowHeight)) {
    setUniformItemSizes(true);
    setWrapping(false);
    setFlow(TopToBottom);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int TUniformListView::Rows() const {
    return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

// A row's rectangle stands where the row is, in view or not: Qt builds the range of a
// Shift-click or a Shift+arrow from the centre of the first row's rectangle, which may
// lie far beyond the viewport. Only a row whose place int cannot hold (beyond any scroll
// bar's reach) gets a rectangle just past the viewport's edge.
QRect TUniformListView::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn()) {
        return {};
    }
    const qint64 top = qint64(index.row()) * RowHeight - verticalOffset();
    constexpr qint64 kReach = INT_MAX / 2;
    if (top < -kReach || top > kReach) {
        return QRect(0, top < 0 ? -2 * RowHeight : viewport()->height() + RowHeight,
                     viewport()->width(), RowHeight);
    }
    return QRect(0, int(top), viewport()->width(), RowHeight);
}

QModelIndex TUniformListView::indexAt(const QPoint &point) const {
    if (model() == nullptr || point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0) {
        return {};
    }
    // The inverse of visualRect: y = 15 with the bar at 1990 gives 2005 / 20 = row 100.
    const qint64 row = (qint64(point.y()) + verticalOffset()) / RowHeight;
    // A short list leaves blank space under its last row, and a point there belongs to no row.
    if (row >= Rows()) {
        return {};
    }
    return model()->index(int(row), modelColumn(), rootIndex());
}

void TUniformListView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid()) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const qint64 top = qint64(index.row()) * RowHeight;
    const qint64 height = viewport()->height();
    qint64 value = bar->value();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        // Aligns the row's lower edge with the viewport's. The result is negative for the first
        // rows; the clamp below brings it back to 0.
        value = top + RowHeight - height;
        break;
    case PositionAtCenter:
        value = top - (height - RowHeight) / 2;
        break;
    // Moves as little as possible, and not at all for a row fully in view. With 20-pixel rows, a
    // viewport of 100 and the bar at 0, row 7 ends at 160, so the bar goes to 60.
    case EnsureVisible:
        if (top < value) {
            value = top;
        } else if (top + RowHeight > value + height) {
            value = top + RowHeight - height;
        }
        break;
    }
    // The clamp comes before the cast: the bar's limits are ints, so the narrowed value fits.
    bar->setValue(int(std::clamp<qint64>(value, bar->minimum(), bar->maximum())));
}

// Past QListView's own, which lays every row out and keeps its place: here a row's place
// is its number times the row height, so there is nothing to lay out, and only the
// view's own bookkeeping (QAbstractItemView's) is brought up to date.
void TUniformListView::doItemsLayout() {
    // Calls the grandparent on purpose, since QListView's own version would build the per-row
    // layout. The base still calls updateGeometries, which refits the scroll range after a reset.
    QAbstractItemView::doItemsLayout();
}

void TUniformListView::rowsInserted(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The range must grow with the list at once; otherwise a scrollTo to a new last row would be
    // clamped to the old maximum.
    updateGeometries();
    viewport()->update();
}

void TUniformListView::updateGeometries() {
    const qint64 contents = qint64(Rows()) * RowHeight;
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(RowHeight);
    bar->setPageStep(std::max(1, height));
    // The maximum is what does not fit: 1000 rows of 20 pixels in a viewport of 300 give 19700. A
    // list shorter than the viewport gives 0, and the cap is there because the bar holds an int.
    bar->setRange(0, int(std::clamp<qint64>(contents - height, 0, INT_MAX)));
    horizontalScrollBar()->setRange(0, 0);
    // QListView's version is bypassed here too, as it would set the ranges from its own layout and
    // overwrite those above.
    QAbstractItemView::updateGeometries();
}

// Past QListView's own, which would lay its rows out again on every scroll: this view
// needs only the viewport moved.
void TUniformListView::scrollContentsBy(int dx, int dy) {
    QAbstractItemView::scrollContentsBy(dx, dy); // clazy:exclude=skipped-base-method
}

int TUniformListView::horizontalOffset() const {
    return 0;
}

int TUniformListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool TUniformListView::isIndexHidden(const QModelIndex &) const {
    return false;
}

QModelIndex TUniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = Rows();
    if (rows == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model()->index(0, modelColumn(), rootIndex());
    }
    // A page is one row less than fits, so a row of context stays in view: 300 / 20 - 1 = 14. A
    // tiny viewport still moves by 1.
    const int page = std::max(1, viewport()->height() / RowHeight - 1);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Moves past either end stop at the first or last row instead of wrapping.
    return model()->index(std::clamp(row, 0, rows - 1), modelColumn(), rootIndex());
}

void TUniformListView::RowsIn(const QRect &rect, int &first, int &last) const {
    const QRect r = rect.normalized();
    first = 0;
    last = -1;
    if (r.right() < 0 || r.left() >= viewport()->width()) {
        return;
    }
    const qint64 top = std::max<qint64>(0, qint64(r.top()) + verticalOffset());
    const qint64 bottom = qint64(r.bottom()) + verticalOffset();
    if (bottom < top) {
        return;
    }
    first = int(std::min<qint64>(top / RowHeight, INT_MAX));
    last = int(std::min<qint64>(bottom / RowHeight, Rows() - 1));
}

void TUniformListView::setSelection(const QRect &rect,
                                    QItemSelectionModel::SelectionFlags command) {
    if (selectionModel() == nullptr || model() == nullptr) {
        return;
    }
    int first = 0;
    int last = -1;
    RowsIn(rect, first, last);
    QItemSelection selection;
    if (first <= last) {
        selection.select(model()->index(first, modelColumn(), rootIndex()),
                         model()->index(last, modelColumn(), rootIndex()));
    }
    // An empty selection is passed on as well, so that a command with the Clear flag still clears
    // when the rectangle touches no row.
    selectionModel()->select(selection, command);
}

// Every row as one range. QListView's own Select All walks every row to leave hidden rows
// out, which holds the window for a tenth of a second at ten million rows; this view
// hides none. The busy cursor covers what the new selection sets off.
void TUniformListView::selectAll() {
    const SelectionMode mode = selectionMode();
    if (selectionModel() == nullptr || Rows() == 0 ||
        (mode != ExtendedSelection && mode != MultiSelection)) {
        QListView::selectAll();
        return;
    }
    const TBusyCursor busy;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == SelectRows) {
        command |= QItemSelectionModel::Rows;
    } else if (selectionBehavior() == SelectColumns) {
        command |= QItemSelectionModel::Columns;
    }
    const int columns = std::max(1, model()->columnCount(rootIndex()));
    selectionModel()->select(QItemSelection(model()->index(0, 0, rootIndex()),
                                            model()->index(Rows() - 1, columns - 1, rootIndex())),
                             command);
}

// A screen reader hears of the first row selected and the first row no longer selected,
// as from QListView, but found from the ranges: QListView lists every index of the
// ranges for that, millions of them after Shift+End or Ctrl+A.
void TUniformListView::selectionChanged(const QItemSelection &selected,
                                        const QItemSelection &deselected) {
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection &ranges, QAccessible::Event type) {
            for (const QItemSelectionRange &range : ranges) {
                if (range.isValid() && range.parent() == rootIndex() &&
                    range.left() <= modelColumn() && modelColumn() <= range.right()) {
                    QAccessibleEvent event(this, type);
                    event.setChild(range.top());
                    QAccessible::updateAccessibility(&event);
                    return;
                }
            }
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
#endif
    QAbstractItemView::selectionChanged(selected, deselected);
}

QRegion TUniformListView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    const QRect view = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) {
            continue;
        }
        const QRect top = visualRect(model()->index(range.top(), modelColumn(), rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), modelColumn(), rootIndex()));
        // A range's rows are contiguous, so its two end rectangles span all between them. This
        // holds for ends far out of view too, because visualRect places those beyond the matching
        // edge.
        region += top.united(bottom).intersected(view);
    }
    return region;
}

// Only the rows in view are painted, as QListView paints them: selected, current with
// the focus, under the mouse, each by the item delegate.
void TUniformListView::paintEvent(QPaintEvent *e) {
    if (model() == nullptr) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex hover = viewport()->underMouse() ? indexAt(mouse) : QModelIndex();
    int first = 0;
    int last = -1;
    RowsIn(e->rect(), first, last);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        option.rect = visualRect(index);
        // One option serves all rows, so the state starts afresh each time; without this, a
        // selected row would mark those painted after it.
        option.state = state;
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if ((model()->flags(index) & Qt::ItemIsEnabled) == 0) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            } else if ((state & QStyle::State_Active) == 0) {
                group = QPalette::Inactive;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
            // The call needs this->, as the local variable state hides the view's method of that
            // name.
            if (this->state() == EditingState) {
                option.state |= QStyle::State_Editing;
            }
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
