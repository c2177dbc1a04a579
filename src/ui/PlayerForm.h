// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "PlayerFile.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

// The players picked for the next game, in list order, each at most 30 bytes. Filled
// by "Done", emptied by New Game's teardown and at shutdown.
extern std::vector<std::string> SelectedPlayers;

// The player selection dialog: lists the roster, adds, deletes and clears players, and
// "Done" leaves the selected names in SelectedPlayers. Made once at start-up, hidden
// between showings. Names are byte strings: typed text becomes ISO 8859-1 bytes.
class TfrmPlayerEntry : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPlayerEntry(QWidget *parent = nullptr);
    ~TfrmPlayerEntry() override;

    // Called by "Done" once per selected name; the main window enables its Roll button.
    void SetRollEnabler(std::function<void()> enableRoll) { EnableRoll = std::move(enableRoll); }

    void FormCreate();
    void FormActivate();
    void btnAddToListClick();
    void btnClearAllClick();
    void btnRemoveClick();
    void btnDoneClick();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TPlayerFiles Files;
    std::function<void()> EnableRoll;
    QLineEdit *edtNameEntry;
    QPushButton *btnAddToList;
    QListWidget *lstCurrentPlayers;
    QPushButton *btnClearAll;
    QPushButton *btnRemove;
    QPushButton *btnDone;
    // Set while the dialog has handed the activation to a window opened over it (its
    // error box), so that getting it back is not an activation.
    bool ReturningToSelf = false;
};

// The unit's shut-down step: empties SelectedPlayers.
void PlayerFormFinalize();
