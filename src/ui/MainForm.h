// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class TDie;
class TScoreCard;
class TSoundCues;
class TStringGrid;
class TfrmAboutQuintaro;
class TfrmPlayerEntry;
class TfrmPlayerScores;

// What the Roll button does next.
enum TRollPhase : std::uint8_t { rpRoll = 0, rpPickUp = 1, rpScore = 2 };
extern TRollPhase RollPhase;

// The main window and the game in progress: the dice panel with the Roll button, the
// five dice, the score grid, the player browser, the menu and the turn timer. It owns
// the dice and the cards, and runs the turn flow.
class TfrmNuboMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmNuboMain(QWidget *parent = nullptr);
    ~TfrmNuboMain() override;

    // The dialogs it opens; made after the window, handed over by start-up.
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
};

// The one main window, made first at start-up.
extern TfrmNuboMain *frmNuboMain;
