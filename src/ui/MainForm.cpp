// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MainForm.h"

#include "About.h"
#include "Announce.h"
#include "AppIcon.h"
#include "BusyCursor.h"
#include "ButtonKeys.h"
#include "Colours.h"
#include "DialogLook.h"
#include "Die.h"
#include "ErrorBox.h"
#include "NameText.h"
#include "PlayerFile.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "ScreenFit.h"
#include "SoundCues.h"
#include "StringGrid.h"
#include "WindowFont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <stdexcept>
#include <string>
#include <utility>

TfrmNuboMain *frmNuboMain = nullptr;

namespace {

// The designed place of the window's frame, and its outer size: 392 x 528 with a frame
// of 4 pixels on each side and a 23-pixel caption; Qt sizes the window without its frame.
constexpr int kOuterWidth = 392;
constexpr int kOuterHeight = 528;
using ScreenFit::kCaptionHeight;
using ScreenFit::kFrameSide;
const QPoint kDesignedPlace(292, 261);
// The bottom of the lowest controls, the name and total boxes under the grid, in the
// client area under the menu bar; a pixel more keeps their edge off the window's.
constexpr int kContentBottom = 448 + 21 + 1;

// The game's modal dialogs go with the main window: a dialog the player minimises takes
// the main window with it (the main window waits for the dialog and can do nothing on its
// own), and either window coming back (from a task bar or the window switcher) brings the
// other. So a dialog is never left minimised behind a game that waits for it.
class TDialogsFollowTheGame : public QObject {
public:
    explicit TDialogsFollowTheGame(QWidget &main) : QObject(&main), Main(main) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && Restored && watched == Restored->windowHandle() &&
            Restored->windowHandle()->isExposed()) {
            // Asked again once it is on screen: a request made while it was still minimised
            // may have been overtaken by the window manager's own choice.
            Restored->activateWindow();
            Restored = nullptr;
            return false;
        }
        // The window manager's changes, not the game's own.
        if (event->type() != QEvent::WindowStateChange || !event->spontaneous() ||
            !watched->isWidgetType()) {
            return false;
        }
        // Looked at once the window system's changes of this turn are all in: the window
        // manager may change both windows at once, and the game must not undo its work.
        QPointer<QWidget> window = static_cast<QWidget *>(watched);
        QTimer::singleShot(0, this, [this, window] {
            if (window) {
                Follow(*window);
            }
        });
        return false;
    }

private:
    void Follow(QWidget &window) {
        if (&window == &Main) {
            if (!Main.isMinimized()) {
                for (QWidget *dialog : QApplication::topLevelWidgets()) {
                    if (IsGameDialog(dialog) && dialog->isMinimized()) {
                        dialog->showNormal();
                        Activate(*dialog);
                    }
                }
            }
        } else if (IsGameDialog(&window)) {
            if (window.isMinimized() && !Main.isMinimized()) {
                Main.showMinimized();
            } else if (!window.isMinimized() && Main.isMinimized()) {
                Main.showNormal();
                Activate(window);
            }
        }
    }

    void Activate(QWidget &dialog) {
        dialog.raise();
        dialog.activateWindow();
        Restored = &dialog;
    }

    bool IsGameDialog(const QWidget *window) const {
        return window != &Main && window->isWindow() && window->isVisible() &&
               window->windowModality() != Qt::NonModal;
    }

    QWidget &Main;
    // The dialog last brought back, until it is on screen.
    QPointer<QWidget> Restored;
};

QString Decimal(std::int32_t value) {
    return QString::number(value);
}

// A name too long for the box shows its start: setText leaves the cursor, and with it
// the part in view, at the end.
void ShowName(QLineEdit &box, const std::string &name) {
    box.setText(NameText::Shown(name));
    box.setCursorPosition(0);
}

} // namespace

TfrmNuboMain::TfrmNuboMain(QWidget *parent) : QMainWindow(parent) {
    // Enter presses the focused button here as in every window of the game.
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Quintaro"));
    setWindowIcon(AppIcon::Icon());
    setPalette(Colours::Palette(Colours::kMoneyGreen));
    setFont(WindowFont());
    resize(kOuterWidth - 2 * kFrameSide, kOuterHeight - kCaptionHeight - 2 * kFrameSide);

    BuildMenu();
    BuildControls();
    BuildDice();

    // Every control keeps its place, so the window may lose the margin under the boxes
    // below the grid, where a screen is too short for it, but nothing more.
    setMinimumSize(width(), menuBar()->sizeHint().height() + kContentBottom);
    // At its designed place where that fits the screen, else moved inside it.
    ScreenFit::Keep(*this, kDesignedPlace);
    qApp->installEventFilter(new TDialogsFollowTheGame(*this));

    btnRoll->setText(QStringLiteral("Roll"));
    // The grid's column widths are set as it is made, at its first need.
}

TfrmNuboMain::~TfrmNuboMain() {
    Timer1->stop();
    for (TDie *&die : Dice) {
        delete die;
        die = nullptr;
    }
    CurGame.TearDown();
    if (frmNuboMain == this) {
        frmNuboMain = nullptr;
    }
}

void TfrmNuboMain::SetDialogs(TfrmPlayerEntry *playerEntry, TfrmAboutQuintaro *about,
                              TfrmPlayerScores *scores) {
    frmPlayerEntry = playerEntry;
    frmAboutQuintaro = about;
    frmPlayerScores = scores;
    if (frmPlayerEntry) {
        QPointer<QPushButton> roll = btnRoll;
        frmPlayerEntry->SetRollEnabler([roll] {
            if (roll) {
                roll->setEnabled(true);
            }
        });
    }
}

// ---- Turn flow ------------------------------------------------------------------

bool TfrmNuboMain::AnyDieRolled() const {
    for (const TDie *die : Dice) {
        if (die->IsRolled()) {
            return true;
        }
    }
    return false;
}

bool TfrmNuboMain::AnyDieHidden() const {
    for (const TDie *die : Dice) {
        if (die->IsHidden()) {
            return true;
        }
    }
    return false;
}

void TfrmNuboMain::ShowRollCaption() {
    btnRoll->setText(QStringLiteral("Roll ") + Decimal(CurGame.RollNumber()));
}

DiceValues TfrmNuboMain::Faces() const {
    DiceValues faces{};
    for (std::size_t i = 0; i < Dice.size(); ++i) {
        faces[i] = Dice[i]->GetValue();
    }
    return faces;
}

// Every die back in the Rolled column and hidden, and the Roll button's caption for the
// game's roll cycle, which the turn's start has put back at Roll 1.
void TfrmNuboMain::StartRollCycle() {
    for (TDie *die : Dice) {
        die->Unsave();
        die->PickUp();
    }
    ShowRollCaption();
}

void TfrmNuboMain::btnRollClick() {
    const TRollStep step =
        CurGame.PressRoll(AnyDieRolled(), AnyDieHidden(), [this](const TRollStep &next) {
            if (next.Action == TRollAction::PickUp) {
                for (TDie *die : Dice) {
                    die->PickUp();
                }
            } else if (next.Action == TRollAction::Roll) {
                // A cue that cannot be played ends the click here, before anything is
                // rolled.
                mpPlayer->PlayCue(TCue::Roll);
                for (TDie *die : Dice) {
                    die->Roll();
                }
            }
        });
    if (step.Action == TRollAction::PickUp) {
        ShowRollCaption();
    } else if (step.Action == TRollAction::Roll) {
        btnRoll->setText(QStringLiteral("PickUp"));
    }
    if (step.HaveToScore) {
        btnRoll->setText(QStringLiteral("Have To Score"));
        btnRoll->setEnabled(false);
    }
    // The new caption first, as the button now reads, then the dice on show.
    if (step.Action != TRollAction::None) {
        const QString dice = SpokenDice();
        QString text =
            dice.isEmpty() ? btnRoll->text() : btnRoll->text() + QStringLiteral(". ") + dice;
        // The disabled button has handed the keyboard on, to the score card: the news
        // is told last, after the card's own focus, so it names it.
        if (step.HaveToScore && sgScoreDisplay && sgScoreDisplay->hasFocus()) {
            text += QStringLiteral(". Score card");
        }
        Announce::Say(*this, text);
    }
}

QString TfrmNuboMain::SpokenDice() const {
    QStringList rolled;
    QStringList saved;
    for (const TDie *die : Dice) {
        if (die->IsRolled()) {
            rolled << Decimal(die->GetValue());
        } else if (!die->IsHidden()) {
            saved << Decimal(die->GetValue());
        }
    }
    QStringList parts;
    if (!rolled.isEmpty()) {
        parts << QStringLiteral("Rolled: ") + rolled.join(QStringLiteral(", "));
    }
    if (!saved.isEmpty()) {
        parts << QStringLiteral("saved: ") + saved.join(QStringLiteral(", "));
    }
    QString text = parts.join(QStringLiteral("; "));
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

void TfrmNuboMain::SayWhoseTurn() {
    const TScoreCard &card = CurGame.Card(CurGame.CurPlayer());
    const QString text = QStringLiteral("%1's turn, total %2")
                             .arg(NameText::Shown(card.GetPlayerName()))
                             .arg(card.GetTotal());
    // After New Game the window gets the keyboard back only once the Players dialog is
    // gone, and the Roll button's focus comes with it: told before, the news would be
    // lost under the focus.
    if (btnRoll->hasFocus()) {
        Announce::Say(*this, text);
    } else {
        Announce::SayOnNextFocus(*btnRoll, text);
    }
}

void TfrmNuboMain::sgScoreDisplaySelectCell(int /*col*/, int row) {
    CurGame.SelectRow(row);
}

void TfrmNuboMain::sgScoreDisplayKeyDown(int key, Qt::KeyboardModifiers /*modifiers*/) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const TScoreResult score = enter ? CurGame.Score(Faces()) : TScoreResult{};
    ScoreDisplay().RepaintNow();
    if (!score.Taken) {
        return;
    }
    CurGame.Card(CurGame.CurPlayer()).ShowActualColumn(ScoreDisplay());

    // A missing cue must not leave the score half-done: it is reported, and the turn
    // goes on as if it had played.
    try {
        mpPlayer->PlayCue(TCue::Score);
    } catch (const EMCIDeviceError &error) {
        ErrorBox::Show(QString::fromLocal8Bit(error.what()));
    }

    // Through SelectCell this puts the selected row to 0, so a second Enter scores
    // nothing.
    ScoreDisplay().SetCurrentCell(2, 0);
    // The grid tells the row's new text only as a cell a reader ignores.
    const QString spokenScore = QStringLiteral("%1: %2, total %3")
                                    .arg(QString::fromLatin1(RowTable::Row(score.Row).Label))
                                    .arg(score.Points)
                                    .arg(score.Total);

    if (score.GameOver) {
        {
            const TBusyCursor busy;
            UpdateHighScores(score.Totals);
        }
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Done"),
                        QStringLiteral("Ok, game is over"), QMessageBox::Ok, this,
                        DialogLook::kFixedDialogFlags);
        box.setTextFormat(Qt::PlainText);
        // Black on the button face, whatever the desktop's colours.
        box.setPalette(Colours::Palette());
        // Read out when the box comes up, its text as the alert's, and the last score
        // with every player's total on its button, which a reader reads as it takes
        // the focus: news told before the box would be lost under the box's own.
        box.setAccessibleName(box.windowTitle());
        QStringList totals;
        for (const auto &result : score.Totals) {
            totals << QStringLiteral("%1 %2").arg(NameText::Shown(result.first)).arg(result.second);
        }
        box.button(QMessageBox::Ok)
            ->setAccessibleDescription(spokenScore + QStringLiteral(". Totals: ") +
                                       totals.join(QStringLiteral(", ")));
        box.exec();
        return;
    }
    Announce::Say(*this, spokenScore);
    if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void TfrmNuboMain::Timer1Timer() {
    // Only a running game has a pause to end; the teardown stops the timer, so a
    // tick never reaches a destroyed card.
    if (!CurGame.PassTurn()) {
        Timer1->stop();
        return;
    }
    StartRollCycle();
    btnRoll->setEnabled(true);
    ClearActualColumn();
    CurGame.Card(CurGame.CurPlayer()).ShowActualColumn(ScoreDisplay());
    Timer1->stop();
    // A turn starts on the Roll button: a keyboard player rolls at once.
    btnRoll->setFocus(Qt::OtherFocusReason);
    SayWhoseTurn();
}

void TfrmNuboMain::DieKey(int index) {
    TDie *die = Dice[static_cast<std::size_t>(index)];
    // As a click: only a die on show takes one.
    if (die->isVisible() && die->isEnabled()) {
        die->click();
    }
}

QWidget *TfrmNuboMain::NextTabStop(bool next) const {
    QWidget *start = QApplication::focusWidget();
    if (!start || start->window() != this) {
        return nullptr;
    }
    for (QWidget *w = next ? start->nextInFocusChain() : start->previousInFocusChain();
         w && w != start; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->window() == this && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            return w;
        }
    }
    return nullptr;
}

bool TfrmNuboMain::focusNextPrevChild(bool next) {
    // Before the grid has the focus, so that a screen reader hears the grid and then the
    // row its cursor stands on, once.
    if (sgScoreDisplay && NextTabStop(next) == sgScoreDisplay) {
        PlaceGridCursor();
    }
    return QMainWindow::focusNextPrevChild(next);
}

void TfrmNuboMain::PlaceGridCursor() {
    // A row the player chose stays chosen; after a score the cursor stays on the name
    // row until the next turn, which has its own card.
    if (!CurGame.GameActive() || CurGame.ScoredThisTurn() || CurGame.SelectedRow() != 0) {
        return;
    }
    const int row = CurGame.FirstFreeRow();
    ScoreDisplay().PlaceCurrentCell(2, row);
}

// ---- New game, browser, menu ----------------------------------------------------

void TfrmNuboMain::TearDownGame() {
    // A pause still running belongs to the game being destroyed.
    Timer1->stop();
    CurGame.TearDown();
    StartRollCycle();
    btnRoll->setEnabled(false);
    SelectedPlayers.clear();
    ClearActualColumn();
}

void TfrmNuboMain::SetUpGame() {
    TStringGrid &grid = ScoreDisplay();
    grid.show();
    pnlDicePanel->show();
    sbRoll->show();
    edtNameRoll->show();
    edtScoreRoll->show();
    btnRoll->setEnabled(true);
    // The first player's turn, with nothing rolled and nothing selected.
    CurGame.NewGame(SelectedPlayers);
    ShowRollCaption();
    grid.setEnabled(true);
    ShowRowLabels();
    CurGame.Card(0).ShowMaxColumn(grid);
    ShowName(*edtNameRoll, CurGame.Card(0).GetPlayerName());
    edtScoreRoll->setText(Decimal(CurGame.Card(0).GetTotal()));
    // The first turn starts on the Roll button, as every later one does.
    btnRoll->setFocus(Qt::OtherFocusReason);
    SayWhoseTurn();
}

void TfrmNuboMain::NewGame1Click() {
    if (CurGame.GameActive()) {
        TearDownGame();
    }
    if (frmPlayerEntry) {
        frmPlayerEntry->exec();
    }
    if (SelectedPlayers.empty()) {
        return;
    }
    SetUpGame();
}

void TfrmNuboMain::ShowBrowsedPlayer() {
    const TScoreCard &card = CurGame.Card(CurGame.ViewPlayer());
    ShowName(*edtNameRoll, card.GetPlayerName());
    edtScoreRoll->setText(Decimal(card.GetTotal()));
}

void TfrmNuboMain::sbRollDownClick() {
    // Without a game there are no cards to browse.
    if (CurGame.Browse(+1)) {
        ShowBrowsedPlayer();
    }
}

void TfrmNuboMain::sbRollUpClick() {
    if (CurGame.Browse(-1)) {
        ShowBrowsedPlayer();
    }
}

void TfrmNuboMain::Exit1Click() {
    QCoreApplication::quit();
}

void TfrmNuboMain::miHelpAboutClick() {
    if (frmAboutQuintaro) {
        frmAboutQuintaro->exec();
    }
}

void TfrmNuboMain::miScoresDisplayClick() {
    if (frmPlayerScores) {
        frmPlayerScores->exec();
    }
}

void TfrmNuboMain::ShowRowLabels() {
    ::ShowRowLabels(ScoreDisplay());
}

void TfrmNuboMain::ClearActualColumn() {
    // A grid not made yet has nothing in it to blank.
    if (sgScoreDisplay) {
        ClearActualCells(*sgScoreDisplay);
    }
    edtNameRoll->clear();
    edtScoreRoll->clear();
}
