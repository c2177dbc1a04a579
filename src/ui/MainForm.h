// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "TurnState.h"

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
// the dice and, through its turn state, the cards, and runs the turn flow: the
// handlers ask the rules of a turn (TurnState.h) what to do and carry it out on the
// controls. Every handler is wired with ErrorBox::Connect, so an error ends that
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

    // Read-only view of the turn state, which no control shows as it stands (the roll
    // phase and number, the selected row, whose turn it is, the cards): for assistive
    // front ends and tests that follow the game without reaching into it. The controls
    // themselves carry their names in the game as object names (btnRoll, sgScoreDisplay,
    // Timer1, mpPlayer, Dice1 to Dice5, ...); findChild gets them.
    const TTurnState &TurnState() const { return State; }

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

    void TearDownGame();
    void SetUpGame();
    void ShowBrowsedPlayer();
    void ShowRollCaption();
    void StartRollCycle();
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

    // The dialogs; owned by the application.
    TfrmPlayerEntry *frmPlayerEntry = nullptr;
    TfrmAboutQuintaro *frmAboutQuintaro = nullptr;
    TfrmPlayerScores *frmPlayerScores = nullptr;

    // Game state. Dice[0] to Dice[4] are the dice 1 to 5, top to bottom.
    std::array<TDie *, 5> Dice{};
    // Everything else of the game in progress, the cards included.
    TTurnState State;
};

// The one main window, made first at start-up.
extern TfrmNuboMain *frmNuboMain;
