// Quintaro - a dice game. MIT licence, see LICENSE.
#include "StringGrid.h"

#include "Colours.h"
#include "NameText.h"
#include "RowTable.h"

#include <QAccessible>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <stdexcept>

namespace {

// The focus mark around the current cell, inside its edge.
constexpr int kFocusWidth = 2;

constexpr int kActualCol = TStringGrid::kFixedCols;
constexpr int kLastRow = TStringGrid::kGridRows - 1;

// The grid's pixels in device pixels, whatever the scale: each grid line is the one
// device pixel that holds the centre of its logical pixel, and a cell is every device
// pixel between its lines, so that no strip of any other colour lies beside a line where a
// point is not a whole number of device pixels. Painting through it works on the device
// pixels directly; the painter's own transform is back when it goes.
class TDevicePixels {
public:
    explicit TDevicePixels(QPainter &painter) : Painter(painter) {
        ToDevice = painter.deviceTransform();
        painter.save();
        painter.setWorldTransform(ToDevice.inverted());
    }
    ~TDevicePixels() { Painter.restore(); }
    TDevicePixels(const TDevicePixels &) = delete;
    TDevicePixels &operator=(const TDevicePixels &) = delete;

    // The device column (or row) of a line at logical x (or y).
    int LineX(int x) const { return qFloor(ToDevice.map(QPointF(x + 0.5, 0)).x()); }
    int LineY(int y) const { return qFloor(ToDevice.map(QPointF(0, y + 0.5)).y()); }
    // The device pixel where logical x (or y) begins.
    int EdgeX(int x) const { return qRound(ToDevice.map(QPointF(x, 0)).x()); }
    int EdgeY(int y) const { return qRound(ToDevice.map(QPointF(0, y)).y()); }

    // A cell as the view lays it out (its lines right of and below it; the first column
    // and row have none before them): every device pixel between its lines.
    QRect Cell(const QRect &cell) const {
        const int left = cell.x() > 0 ? LineX(cell.x() - 1) + 1 : EdgeX(cell.x());
        const int top = cell.y() > 0 ? LineY(cell.y() - 1) + 1 : EdgeY(cell.y());
        const int right = LineX(cell.x() + cell.width()) - 1;
        const int bottom = LineY(cell.y() + cell.height()) - 1;
        return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
    }

    // The logical pixels (x, y0) to (x, y1), inclusive, one device pixel across.
    void Vertical(int x, int y0, int y1, const QColor &colour) {
        const int top = EdgeY(y0), bottom = EdgeY(y1 + 1);
        Painter.fillRect(QRect(LineX(x), top, 1, bottom - top), colour);
    }
    // The logical pixels (x0, y) to (x1, y), inclusive, one device pixel across.
    void Horizontal(int x0, int x1, int y, const QColor &colour) {
        const int left = EdgeX(x0), right = EdgeX(x1 + 1);
        Painter.fillRect(QRect(left, LineY(y), right - left, 1), colour);
    }

    void Fill(const QRect &device, const QColor &colour) { Painter.fillRect(device, colour); }

private:
    QPainter &Painter;
    QTransform ToDevice;
};

// Columns 0 and 1 are the card's headings, drawn as fixed cells: button face with a
// raised edge one device pixel wide against its lines, never highlighted, since they can
// never be selected. Column 2 is cream, or the selection's colour in the selected row.
// Each face covers every device pixel between its cell's lines; the grid draws the lines
// themselves (TStringGrid::PaintLines).
class TFixedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const QPalette &pal = option.palette;
        const QRect r = option.rect;
        const bool fixed = index.column() < TStringGrid::kFixedCols;
        const bool selected = !fixed && (option.state & QStyle::State_Selected);
        {
            TDevicePixels pixels(*painter);
            const QRect face = pixels.Cell(r);
            if (!fixed) {
                pixels.Fill(face, pal.color(selected ? QPalette::Highlight : QPalette::Base));
            } else {
                pixels.Fill(face, pal.color(QPalette::Button));
                const QColor light = pal.color(QPalette::Light);
                const QColor dark = pal.color(QPalette::Dark);
                pixels.Fill(QRect(face.left(), face.top(), face.width(), 1), light);
                pixels.Fill(QRect(face.left(), face.top(), 1, face.height()), light);
                pixels.Fill(QRect(face.left(), face.bottom(), face.width(), 1), dark);
                pixels.Fill(QRect(face.right(), face.top(), 1, face.height()), dark);
            }
        }
        if (!fixed) {
            // The face is filled already: the style draws the text alone, in the colour of
            // the selection's text on the selected row.
            QStyleOptionViewItem text(option);
            text.state &= ~QStyle::State_Selected;
            text.backgroundBrush = Qt::NoBrush;
            if (selected) {
                text.palette.setColor(QPalette::Text, pal.color(QPalette::HighlightedText));
            }
            QStyledItemDelegate::paint(painter, text, index);
            return;
        }
        painter->save();
        painter->setFont(option.font);
        painter->setPen(pal.color(QPalette::ButtonText));
        painter->setClipRect(r.adjusted(1, 1, -1, -1));
        const QRect room = TextRoom(r);
        painter->drawText(
            room, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font)
                .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, room.width()));
        painter->restore();
    }

    // A text cut short with "…" (a long name in the name cell) shows whole as a tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        if (event != nullptr && view != nullptr && event->type() == QEvent::ToolTip &&
            index.isValid() && index.column() < TStringGrid::kFixedCols) {
            const QString text = index.data(Qt::DisplayRole).toString();
            if (QFontMetrics(option.font).horizontalAdvance(text) > TextRoom(option.rect).width()) {
                QToolTip::showText(event->globalPos(), text, view, option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    // Where a fixed cell's text goes, inside its raised edge.
    static QRect TextRoom(const QRect &cell) { return cell.adjusted(3, 0, -2, 0); }
};

void CheckCell(int col, int row) {
    if (col < 0 || col >= TStringGrid::kColCount || row < 0 || row >= TStringGrid::kGridRows) {
        throw std::out_of_range("Grid index out of range");
    }
}

} // namespace

TStringGrid::TStringGrid(QWidget *parent) : QTableWidget(kGridRows, kColCount, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < kColCount; ++c) {
        setColumnWidth(c, kColWidths[c]);
    }
    for (int r = 0; r < kGridRows; ++r) {
        setRowHeight(r, kRowHeight);
    }

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    // The grid keeps its one-pixel gaps between the cells, but PaintLines draws the lines
    // into them: the table's own pen is a logical pixel wide, which comes out one device
    // pixel here and two there on a screen of one and a quarter device pixels a point.
    setShowGrid(true);
    setGridStyle(Qt::NoPen);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone); // the numbers fit; a long name is cut short with "…"
    setCornerButtonEnabled(false);
    setItemDelegate(new TFixedCellDelegate(this));

    // The grid has its own look, whatever the window around it uses.
    QFont gridFont(QStringLiteral("DejaVu Sans"));
    gridFont.setStyleHint(QFont::SansSerif);
    gridFont.setPixelSize(11);
    gridFont.setBold(true);
    setFont(gridFont);

    // The game's whole palette, so every text in the grid goes with its cell under any
    // desktop theme: black on the cream cells and the button-face fixed cells, white on
    // the selected row, which stays marked when the focus is elsewhere.
    setPalette(Colours::Palette(Colours::kCream));
    Colours::SetRole(*this, QPalette::Base, Colours::kCream);

    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kColCount; ++c) {
            auto *item = new QTableWidgetItem();
            item->setFlags(c < kFixedCols ? Qt::ItemIsEnabled
                                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(r, c, item);
        }
    }
    // The headers stay hidden; their texts name the columns and rows for a screen
    // reader, which would otherwise read them as numbers.
    for (int c = 0; c < kColCount; ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem());
    }
    for (int r = 0; r < kGridRows; ++r) {
        setVerticalHeaderItem(r, new QTableWidgetItem());
    }
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kColCount; ++c) {
            UpdateSpokenNames(c, r);
        }
    }

    // Like a fresh string grid: the first selectable cell is current, and the grid stays
    // hidden and disabled until a game is set up.
    SetCurrentCell(kFixedCols, 0);
    setEnabled(false);
    setVisible(false);
}

void TStringGrid::SetCellText(int col, int row, const std::string &text) {
    CheckCell(col, row);
    // Texts are byte strings: the labels and numbers are ASCII, the name cell holds a
    // player's stored name.
    item(row, col)->setText(NameText::Shown(text));
    UpdateSpokenNames(col, row);
}

QString TStringGrid::SpokenName(int col, int row) const {
    const QString text = CellText(col, row);
    if (col != kActualCol) {
        // The empty name cell before a card is shown.
        return text.isEmpty() && row == 0 ? QStringLiteral("Player") : text;
    }
    QStringList parts;
    const auto add = [&parts](const QString &part) {
        if (!part.isEmpty()) {
            parts << part;
        }
    };
    if (row == 0) {
        // Where the cursor lands after a score: whose card it is and its total.
        add(text.isEmpty() ? QStringLiteral("Actual") : text);
        add(CellText(0, 0));
        if (const QString total = CellText(kActualCol, kLastRow); !total.isEmpty()) {
            parts << QStringLiteral("total ") + total;
        }
        return parts.join(QStringLiteral(", "));
    }
    add(CellText(0, row));
    if (!text.isEmpty()) {
        parts << text;
    } else {
        if (const QString max = CellText(1, row); !max.isEmpty()) {
            parts << QStringLiteral("max ") + max;
        }
        if (RowTable::IsScoringRow(row)) {
            parts << QStringLiteral("free");
        }
    }
    return parts.join(QStringLiteral(", "));
}

void TStringGrid::UpdateSpokenNames(int col, int row) {
    // The other cells are read as they show, the name cell too once it holds a name.
    if (col == kActualCol || (col == 0 && row == 0)) {
        SetSpokenName(col, row, SpokenName(col, row));
    }
    // The Actual cell speaks its row's label and maximum; the one in row 0 the name
    // and the total.
    if (col != kActualCol) {
        SetSpokenName(kActualCol, row, SpokenName(kActualCol, row));
    }
    if ((col == 0 && row == 0) || (col == kActualCol && row == kLastRow)) {
        SetSpokenName(kActualCol, 0, SpokenName(kActualCol, 0));
    }
    if (col == 0) {
        const QString label = CellText(0, row);
        QString header = label;
        if (row == 0) {
            header = label.isEmpty() ? QStringLiteral("Player") : label;
            horizontalHeaderItem(0)->setText(label.isEmpty() ? QStringLiteral("Player")
                                                             : QStringLiteral("Player, ") + label);
        } else if (label.isEmpty()) {
            header = QString::fromLatin1(RowTable::Row(row).Label);
        }
        verticalHeaderItem(row)->setText(header);
    } else if (row == 0) {
        horizontalHeaderItem(col)->setText(col == 1 ? QStringLiteral("Max.")
                                                    : QStringLiteral("Actual"));
    }
}

void TStringGrid::SetSpokenName(int col, int row, const QString &name) {
    QTableWidgetItem *cell = item(row, col);
    const QVariant old = cell->data(Qt::AccessibleTextRole);
    if (old.isValid() && old.toString() == name) {
        return;
    }
    cell->setData(Qt::AccessibleTextRole, name);
    if (!QAccessible::isActive()) {
        return;
    }
    // A reader speaks the change of the cell it is on: a score as it is written.
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = grid ? grid->tableInterface() : nullptr;
    if (QAccessibleInterface *iface = table ? table->cellAt(row, col) : nullptr) {
        QAccessibleEvent event(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TStringGrid::AnnounceCurrentCell() {
    if (!hasFocus() || !currentIndex().isValid() || !QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = grid ? grid->tableInterface() : nullptr;
    if (QAccessibleInterface *iface =
            table ? table->cellAt(currentIndex().row(), currentIndex().column()) : nullptr) {
        QAccessibleEvent event(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TStringGrid::RepaintNow() {
    // Paints now, not at the next turn of the event loop: the score must be on show
    // before the cue that follows it.
    viewport()->repaint();
}

QString TStringGrid::CellText(int col, int row) const {
    CheckCell(col, row);
    return item(row, col)->text();
}

void TStringGrid::SetCurrentCell(int col, int row) {
    CheckCell(col, row);
    const QModelIndex target = model()->index(row, kFixedCols);
    if (target == currentIndex()) {
        // A string grid reports every move it is asked for, also onto the current cell.
        selectionModel()->select(target,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Q_EMIT SelectCell(kFixedCols, row);
        return;
    }
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
}

void TStringGrid::PlaceCurrentCell(int col, int row) {
    QuietMove = true;
    try {
        SetCurrentCell(col, row);
    } catch (...) {
        QuietMove = false;
        throw;
    }
    QuietMove = false;
}

void TStringGrid::keyPressEvent(QKeyEvent *event) {
    Q_EMIT KeyDown(event->key(), event->modifiers());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter scores a row; it must not travel on to the window.
        event->accept();
        return;
    default:
        QTableWidget::keyPressEvent(event);
    }
}

void TStringGrid::SelectRowAt(const QPoint &pos, bool raiseWhenUnchanged) {
    const int row = rowAt(pos.y());
    if (row < 0) {
        return;
    }
    if (!raiseWhenUnchanged && row == currentRow()) {
        return;
    }
    SetCurrentCell(kFixedCols, row);
}

void TStringGrid::mousePressEvent(QMouseEvent *event) {
    // A click anywhere in a row, the fixed columns included, selects that row.
    if (event->button() == Qt::LeftButton) {
        SelectRowAt(event->position().toPoint(), true);
    }
    event->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton) {
        SelectRowAt(event->position().toPoint(), false);
    }
    event->accept();
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click is just a press: no editor opens.
    mousePressEvent(event);
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Home and End choose the first and the last row; the table's own Home and End
    // would go to the first or last column of the row, which is always column 2 here.
    if (cursorAction == MoveHome) {
        return model()->index(0, kFixedCols);
    }
    if (cursorAction == MoveEnd) {
        return model()->index(kGridRows - 1, kFixedCols);
    }
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    if (!next.isValid()) {
        return next;
    }
    return model()->index(next.row(), kFixedCols);
}

void TStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    if (current.isValid() && current.column() < kFixedCols) {
        // Whoever moved it there (Qt's own API included), the cursor belongs in column 2.
        selectionModel()->setCurrentIndex(model()->index(current.row(), kFixedCols),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
        return;
    }
    if (QuietMove) {
        // The table view's own part of this only tells a screen reader of the move.
        QAbstractItemView::currentChanged(current, previous);
    } else {
        QTableWidget::currentChanged(current, previous);
    }
    if (current.isValid()) {
        Q_EMIT SelectCell(current.column(), current.row());
    }
}

void TStringGrid::keyboardSearch(const QString &) {}

void TStringGrid::PaintLines() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor grid = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    TDevicePixels lines(painter);
    const int right = columnViewportPosition(kColCount - 1) + columnWidth(kColCount - 1) - 1;
    const int bottom = rowViewportPosition(kGridRows - 1) + rowHeight(kGridRows - 1) - 1;
    for (int r = 0; r < kGridRows; ++r)
        lines.Horizontal(0, right, rowViewportPosition(r) + rowHeight(r) - 1, grid);
    for (int c = 0; c < kColCount; ++c)
        lines.Vertical(columnViewportPosition(c) + columnWidth(c) - 1, 0, bottom, grid);
}

void TStringGrid::paintEvent(QPaintEvent *event) {
    QTableWidget::paintEvent(event);
    PaintLines();
    if (!hasFocus() || !currentIndex().isValid()) {
        return;
    }
    // A keyboard player sees at a glance where Enter goes: a frame in the cell's own
    // text colour, so it shows on the selected row as on a plain cell.
    const QModelIndex current = currentIndex();
    const QRect cell = visualRect(current);
    if (cell.width() <= 2 * kFocusWidth || cell.height() <= 2 * kFocusWidth) {
        return;
    }
    const bool selected = selectionModel()->isSelected(current);
    QPainter painter(viewport());
    QPen pen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text), kFocusWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(cell).adjusted(kFocusWidth / 2.0 + 1, kFocusWidth / 2.0 + 1,
                                           -kFocusWidth / 2.0 - 1, -kFocusWidth / 2.0 - 1));
}

void TStringGrid::focusInEvent(QFocusEvent *event) {
    QTableWidget::focusInEvent(event);
    viewport()->update();
    // Coming into the grid, a reader hears the grid and then the row the cursor is
    // on. Queued: the grid's own focus event is sent after this handler.
    if (QAccessible::isActive()) {
        QMetaObject::invokeMethod(this, &TStringGrid::AnnounceCurrentCell, Qt::QueuedConnection);
    }
}

void TStringGrid::focusOutEvent(QFocusEvent *event) {
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

void ShowRowLabels(IGridWriter &grid) {
    for (int r = 1; r <= RowTable::kRowCount; ++r) {
        grid.SetCellText(0, r, RowTable::Row(r).Label);
    }
    grid.SetCellText(1, 0, "Max.");
    grid.SetCellText(2, 0, "Actual");
}

void ClearActualCells(IGridWriter &grid) {
    for (int r = 1; r <= RowTable::kRowCount; ++r) {
        grid.SetCellText(2, r, std::string());
    }
    grid.SetCellText(0, 0, std::string());
}
