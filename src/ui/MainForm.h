// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Game.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QTimer;
class QWidget;
class TDie;
class TSoundCues;
class TStringGrid;
class TfrmAboutQuintaro;
class TfrmPlayerEntry;
class TfrmPlayerScores;

// The main window and the game in progress: the dice panel with the Roll button, the
// five dice, the score grid, the player browser, the menu and the turn timer. It owns
// the dice and the game in progress (TGame), which owns the cards and decides every
// rule of a turn: the handlers hand it what the player did and carry its answers out on
// the controls. Every handler is wired with ErrorBox::Connect, so an error ends that
// handler only and the game goes on.
class TfrmNuboMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmNuboMain(QWidget *parent = nullptr);
    ~TfrmNuboMain() override;

    // The dialogs it opens; made after the window, handed over by start-up. Any of
    // them may be null (the command that would open it then shows nothing).
    void SetDialogs(TfrmPlayerEntry *playerEntry, TfrmAboutQuintaro *about,
                    TfrmPlayerScores *scores);

    // Turn flow.
    void btnRollClick();
    void sgScoreDisplaySelectCell(int col, int row);
    void sgScoreDisplayKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Timer1Timer();
    bool AnyDieRolled() const;
    bool AnyDieHidden() const;

    // Menu and browser.
    void NewGame1Click();
    void Exit1Click();
    void miHelpAboutClick();
    void miScoresDisplayClick();
    void sbRollUpClick();
    void sbRollDownClick();

    // Grid writers that belong to the window.
    void ShowRowLabels();
    void ClearActualColumn();

    // The game in progress, to ask what no control shows as it stands (the roll phase
    // and number, the selected row, whose turn it is, the cards). The controls carry
    // their names as object names (btnRoll, sgScoreDisplay, Timer1, mpPlayer, Dice1 to
    // Dice5, ...); findChild gets them.
    const TGame &Game() const { return CurGame; }

protected:
    // Tab and Shift+Tab into the score grid first put its cursor on the row a keyboard
    // player most likely wants (PlaceGridCursor).
    bool focusNextPrevChild(bool next) override;

private:
    // The building of the window (MainFormBuild.cpp): controls, places, colours, menus,
    // screen-reader texts and the wiring of every event to its handler.
    void BuildControls();
    void BuildMenu();
    void BuildDice();
    // F10: the menu bar opened on its first menu and item.
    void OpenMenuBar();
    // The score grid is hidden until a game is set up, so it is made at its first need
    // rather than with the window: start-up does not pay for its cells and font.
    TStringGrid &ScoreDisplay();

    // The keys 1 to 5 press Dice[1] to Dice[5], wherever the keyboard is in the window
    // but in an edit box.
    void BuildDieKeys();
    void DieKey(int index);
    // The control the keyboard goes to with Tab (next) or Shift+Tab from where it is.
    QWidget *NextTabStop(bool next) const;
    // In a turn with no row chosen yet and no score taken, the grid's cursor goes to the
    // first free row of the player's card (the name row when the card is full).
    void PlaceGridCursor();

    void TearDownGame();
    void SetUpGame();
    void ShowBrowsedPlayer();
    void ShowRollCaption();
    void StartRollCycle();
    DiceValues Faces() const;
    // What a screen reader is told that no focus change tells it (Announce.h): the
    // dice on show, column by column, and whose turn it is.
    QString SpokenDice() const;
    void SayWhoseTurn();

    // Controls.
    QWidget *ClientArea;
    QWidget *pnlDicePanel;
    QLabel *lblRolling;
    QLabel *lblSaved;
    QPushButton *btnRoll;
    TStringGrid *sgScoreDisplay = nullptr;
    QLineEdit *edtNameRoll;
    QWidget *sbRoll;
    QToolButton *sbRollUp;
    QToolButton *sbRollDown;
    QLineEdit *edtScoreRoll;
    TSoundCues *mpPlayer;
    QTimer *Timer1;
    QAction *NewGame1;
    QAction *Exit1;
    QAction *miScoresDisplay;
    QAction *miHelpAbout;
    // The keys 1 to 5; off while an edit box has the keyboard.
    std::array<QAction *, 5> DieKeys{};

    // The dialogs; owned by the application.
    TfrmPlayerEntry *frmPlayerEntry = nullptr;
    TfrmAboutQuintaro *frmAboutQuintaro = nullptr;
    TfrmPlayerScores *frmPlayerScores = nullptr;

    // Game state. Dice[0] to Dice[4] are the dice 1 to 5, top to bottom.
    std::array<TDie *, 5> Dice{};
    // Everything else of the game in progress, the cards included.
    TGame CurGame;
};

// The one main window, made first at start-up.
extern TfrmNuboMain *frmNuboMain;
