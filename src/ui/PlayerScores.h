// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "DialogLook.h"

#include <QString>

class QTableView;
class TScoreTableModel;

// The high-score table: every roster record, name and high score, in file order. Filled
// when made and again each time it is shown, so it lists the roster as it stands. The
// cells are filled at start-up; the table's controls are built when first shown.
class TfrmPlayerScores : public TFixedDialog {
    Q_OBJECT
public:
    explicit TfrmPlayerScores(QWidget *parent = nullptr);

    void FormCreate();

    // The grid as the player sees it, cells given as (column, row): row 0 is the header
    // row, empty when the roster could not be opened; rows from 1 on are the records.
    int RowCount() const;
    QString Cell(int column, int row) const;
    int ColumnWidth(int column) const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void MakeControls() override;
    void ApplyColumnWidths();

    TScoreTableModel *Cells;
    int NameColumnWidth;
    // Built at the first showing.
    QTableView *sgScores = nullptr;
};
