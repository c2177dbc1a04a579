// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "GridWriter.h"
#include "RowTable.h"

#include <QTableWidget>

// The main window's score grid: 3 columns x 18 rows. Columns 0 and 1 (labels, Max.)
// are drawn like fixed cells and can never be selected; column 2 (Actual) can be
// selected in every row, row 0 included, and a selection spans the whole row. No
// cell editor ever opens. The card writes into it through IGridWriter.
class TStringGrid : public QTableWidget, public IGridWriter {
    Q_OBJECT
public:
    static constexpr int kColCount = 3;
    // The header row and the card's rows.
    static constexpr int kGridRows = RowTable::kRowCount + 1;
    static constexpr int kFixedCols = 2;
    static constexpr int kRowHeight = 23;
    static constexpr int kColWidths[kColCount] = {90, 40, 50};

    explicit TStringGrid(QWidget *parent = nullptr);

    void SetCellText(int col, int row, const std::string &text) override;
    void RepaintNow() override;

    // Moves the current cell; raises SelectCell like any other move. Column 0 or 1
    // lands on column 2 of that row, as a click there does; a cell outside the grid
    // throws std::out_of_range.
    void SetCurrentCell(int col, int row);
    // The same move, of which a screen reader is not told at once: for a move made just
    // before the grid takes the focus, when the reader hears the grid and then the cell
    // its cursor is on.
    void PlaceCurrentCell(int col, int row);

Q_SIGNALS:
    // Every move of the current cell, by mouse, arrow keys or program.
    void SelectCell(int col, int row);
    // A key went down while the grid had the focus, before the grid's own handling.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // While the grid has the keyboard focus, its current cell carries a clear mark.
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

public:
    // Typing never jumps to a cell whose text starts with the letter typed.
    void keyboardSearch(const QString &search) override;

private:
    QString CellText(int col, int row) const;
    // The grid lines, each one device pixel wide.
    void PaintLines();
    void SelectRowAt(const QPoint &pos, bool raiseWhenUnchanged);
    // What a screen reader says for a cell: the Actual cell names its row, its maximum
    // and its score or "free"; the others are read as they show. Kept in the cells'
    // Qt::AccessibleTextRole and the headers' texts, refreshed with every write.
    QString SpokenName(int col, int row) const;
    void UpdateSpokenNames(int col, int row);
    void SetSpokenName(int col, int row, const QString &name);
    // The cursor's cell, announced as the focus, as a move of the cursor announces it.
    void AnnounceCurrentCell();

    bool QuietMove = false;
};

// The row labels into column 0 and the headers "Max." and "Actual" into row 0.
void ShowRowLabels(IGridWriter &grid);
// Column 2 of rows 1 to 17 emptied, then the name cell (0, 0).
void ClearActualCells(IGridWriter &grid);
