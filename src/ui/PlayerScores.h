// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "DialogLook.h"

class QHeaderView;
class QTableView;
class TScoreTableModel;

// The high-score table: every roster record, name and high score, in file order. Filled
// each time it is shown, so it lists the roster as it stands, and emptied when hidden.
// Filled, it holds the roster open and reads the records of the rows it draws, so that
// a large roster costs no memory a row. When made, it only
// opens the roster (a roster that cannot be opened is reported at start-up); the
// table's controls are built when first shown.
class TfrmPlayerScores : public TFixedDialog {
    Q_OBJECT
public:
    explicit TfrmPlayerScores(QWidget *parent = nullptr);

    void FormCreate();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void MakeControls() override;
    // Reads the roster into the grid: its records when withRows, else only the header.
    void Fill(bool withRows);
    void ApplyColumnWidths();
    QHeaderView *RowHeader();

    TScoreTableModel *Cells;
    int NameColumnWidth;
    // Built at the first showing.
    QTableView *sgScores = nullptr;
};
