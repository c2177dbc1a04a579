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
class QToolButton;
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
// the dice and the cards, and runs the turn flow. Every handler runs under
// ErrorBox::Guard, so an error ends that handler only and the game goes on.
//
// Scoring is taken only once per turn, after that turn's first roll, while a game is
// set up and not over; anything else is refused like a used row. That keeps last
// turn's dice from being scored and guarantees the turn always passes.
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
    // number, the selected row, whose turn it is, the cards): for assistive front ends
    // and tests that follow the game without reaching into it. The controls themselves
    // carry their names in the game as object names (btnRoll, sgScoreDisplay, Timer1,
    // mpPlayer, Dice1 to Dice5, ...); findChild gets them.
    bool IsGameActive() const { return GameActive; }
    bool IsGameOver() const { return GameOver; }
    bool HasRolledThisTurn() const { return RolledThisTurn; }
    bool HasScoredThisTurn() const { return ScoredThisTurn; }
    std::int32_t GetRollNumber() const { return RollNumber; }
    std::int32_t GetSelRow() const { return SelRow; }
    std::int32_t GetCurPlayer() const { return CurPlayer; }
    std::int32_t GetViewPlayer() const { return ViewPlayer; }
    int CardCount() const { return static_cast<int>(Cards.size()); }
    const TScoreCard &Card(int index) const;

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
    // Connects a signal of sender to a handler of the window; the handler runs under
    // ErrorBox::Guard, so an error it raises ends only that handler.
    template <typename Sender, typename Signal, typename... Args>
    void Wire(Sender *sender, Signal signal, void (TfrmNuboMain::*handler)(Args...));

    void TearDownGame();
    void SetUpGame();
    void ShowBrowsedPlayer();
    void ShowRollCaption();
    void StartRollCycle();
    bool MayScore() const;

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
    bool GameActive = false;
    std::int32_t RollNumber = 1;
    std::vector<std::unique_ptr<TScoreCard>> Cards;
    std::int32_t SelRow = 0;
    std::int32_t CurPlayer = 0;
    std::int32_t ViewPlayer = 0;
    // The last player's card is complete; no turn is handed on any more.
    bool GameOver = false;
    // The current turn has rolled the dice at least once.
    bool RolledThisTurn = false;
    // The current player has scored; true through the pause until the turn passes.
    bool ScoredThisTurn = false;
};

// The one main window, made first at start-up.
extern TfrmNuboMain *frmNuboMain;
