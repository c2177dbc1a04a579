// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "GridWriter.h"

#include <QTableWidget>

// The main window's score grid: 3 columns x 18 rows. Columns 0 and 1 (labels, Max.)
// are drawn like fixed cells and can never be selected; column 2 (Actual) can be
// selected in every row, row 0 included, and a selection spans the whole row. No
// cell editor ever opens. The card writes into it through IGridWriter.
class TStringGrid : public QTableWidget, public IGridWriter {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    void SetCellText(int col, int row, const std::string &text) override;
    void RepaintNow() override;
    QString CellText(int col, int row) const;

    // Moves the current cell; raises SelectCell like any other move.
    void SetCurrentCell(int col, int row);

Q_SIGNALS:
    // Every move of the current cell, by mouse, arrow keys or program.
    void SelectCell(int col, int row);
    // A key went down while the grid had the focus, before the grid's own handling.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
};

// The row labels into column 0 and the headers "Max." and "Actual" into row 0.
void ShowRowLabels(IGridWriter &grid);
// Column 2 of rows 1 to 17 emptied, then the name cell (0, 0).
void ClearActualCells(IGridWriter &grid);
