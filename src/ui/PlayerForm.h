// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "DialogLook.h"
#include "PlayerFile.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class TNameListModel;

// The players picked for the next game, in list order, each at most 30 bytes. Filled
// by "Done", emptied by New Game's teardown and at shutdown.
extern std::vector<std::string> SelectedPlayers;

// The player selection dialog: lists the roster, adds, deletes and clears players, and
// "Done" leaves the selected names in SelectedPlayers. Made once at start-up, hidden
// between showings. Names are byte strings: typed text becomes a name's stored bytes
// (NameText, at most 30), and a name is listed, compared and stored as those bytes.
//
// The roster is read into the list's model when the dialog is made; its controls are
// built when it is first shown, since a game may start without it ever being opened.
class TfrmPlayerEntry : public TFixedDialog {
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

private:
    void MakeControls() override;
    // One mark per listed name, true where it is selected.
    std::vector<bool> SelectionMarks() const;
    // Tells a screen reader what a command did, which no focus change tells it.
    void SayToReader(const QString &text);
    // While the list has the focus: its current name and whether it is selected, each
    // time either changes (the list's own events name no row a reader can read).
    void SayCurrentName();

    TPlayerFiles Files;
    std::function<void()> EnableRoll;
    TNameListModel *Names;
    // The selection outlives the hiding of the dialog: the next showing finds it.
    QItemSelectionModel *Selection;
    // Built at the first showing.
    QLineEdit *edtNameEntry = nullptr;
    QPushButton *btnAddToList = nullptr;
    QListView *lstCurrentPlayers = nullptr;
    QPushButton *btnClearAll = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnDone = nullptr;
    // Says why a name was not added, when nothing else shows it.
    QLabel *lblNameStatus = nullptr;
    // Set while the dialog has handed the activation to a window opened over it (its
    // error box), so that getting it back is not an activation.
    bool ReturningToSelf = false;
    // Set while another program has the activation: the desktop switching back to the
    // game is not an activation of the dialog.
    bool InOtherProgram = false;
    // What SayCurrentName said last, so that nothing is said twice in a row.
    QString SpokenName;
    bool NameToSay = false;
    bool EnteringList = false;
};

// The unit's shut-down step: empties SelectedPlayers.
void PlayerFormFinalize();
