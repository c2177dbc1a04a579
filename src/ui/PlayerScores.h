// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QDialog>

class QTableWidget;

// The high-score table: every roster record, name and high score, in file order. Filled
// when made and again each time it is shown, so it lists the roster as it stands.
class TfrmPlayerScores : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPlayerScores(QWidget *parent = nullptr);

    void FormCreate();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QTableWidget *sgScores;
};
