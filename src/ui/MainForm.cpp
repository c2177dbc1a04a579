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

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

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
    // At its designed place where that fits the screen, else moved inside it.
    ScreenFit::Keep(*this, kDesignedPlace);

    BuildMenu();
    BuildControls();
    BuildDice();

    State.RollPhase = rpRoll;
    btnRoll->setText(QStringLiteral("Roll"));
    State.GameActive = false;
    State.RollNumber = 1;
    // The grid's column widths are set as it is made, at its first need.
}

TfrmNuboMain::~TfrmNuboMain() {
    Timer1->stop();
    for (TDie *&die : Dice) {
        delete die;
        die = nullptr;
    }
    for (auto &card : State.Cards) {
        card.reset();
    }
    State.Cards.clear();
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
    btnRoll->setText(QStringLiteral("Roll ") + Decimal(State.RollNumber));
}

// Every die back in the Rolled column and hidden, and the Roll button at Roll 1.
void TfrmNuboMain::StartRollCycle() {
    for (TDie *die : Dice) {
        die->Unsave();
        die->PickUp();
    }
    State.RollPhase = rpRoll;
    State.RollNumber = 1;
    ShowRollCaption();
}

void TfrmNuboMain::btnRollClick() {
    const TRollStep step =
        NextRollStep(State.RollPhase, AnyDieRolled(), AnyDieHidden(), State.RollNumber);
    if (step.Action == TRollAction::PickUp) {
        for (TDie *die : Dice) {
            die->PickUp();
        }
    } else if (step.Action == TRollAction::Roll) {
        // A cue that cannot be played ends the click here, before anything is rolled.
        mpPlayer->PlayCue(TCue::Roll);
        for (TDie *die : Dice) {
            die->Roll();
        }
        State.RolledThisTurn = true;
    }
    State.RollPhase = step.Phase;
    State.RollNumber = step.RollNumber;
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
        } else if (die->GetState() == dsSaved) {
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
    const TScoreCard &card = State.Card(State.CurPlayer);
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
    State.SelRow = row;
}

void TfrmNuboMain::sgScoreDisplayKeyDown(int key, Qt::KeyboardModifiers /*modifiers*/) {
    bool taken = false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && MayTakeScore(State, State.SelRow)) {
        DiceValues faces{};
        for (std::size_t i = 0; i < Dice.size(); ++i) {
            faces[i] = Dice[i]->GetValue();
        }
        taken =
            State.Card(State.CurPlayer).ScoreRow(static_cast<std::uint8_t>(State.SelRow), faces);
    }
    ScoreDisplay().RepaintNow();
    if (!taken) {
        return;
    }
    State.ScoredThisTurn = true;
    State.Card(State.CurPlayer).ShowActualColumn(ScoreDisplay());

    // A missing cue must not leave the score half-done: it is reported, and the turn
    // goes on as if it had played.
    try {
        mpPlayer->PlayCue(TCue::Score);
    } catch (const EMCIDeviceError &error) {
        ErrorBox::Show(QString::fromLocal8Bit(error.what()));
    }

    const int scored = State.SelRow;
    // Through SelectCell this puts SelRow to 0, so a second Enter scores nothing.
    ScoreDisplay().SetCurrentCell(2, 0);
    // The grid tells the row's new text only as a cell a reader ignores.
    const TScoreCard &card = State.Card(State.CurPlayer);
    const QString spokenScore = QStringLiteral("%1: %2, total %3")
                                    .arg(QString::fromLatin1(RowTable::Row(scored).Label))
                                    .arg(card.GetLine(scored).GetScore())
                                    .arg(card.GetTotal());

    if (GameEnds(State)) {
        State.GameOver = true;
        std::vector<TCardResult> results;
        results.reserve(State.Cards.size());
        for (const auto &each : State.Cards) {
            results.emplace_back(each->GetPlayerName(), each->GetTotal());
        }
        {
            const TBusyCursor busy;
            UpdateHighScores(results);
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
        for (const TCardResult &result : results) {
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
    if (!State.GameActive || State.Cards.empty()) {
        Timer1->stop();
        return;
    }
    StartRollCycle();
    btnRoll->setEnabled(true);
    State.PassTurn();
    ClearActualColumn();
    State.Card(State.CurPlayer).ShowActualColumn(ScoreDisplay());
    Timer1->stop();
    // A turn starts on the Roll button: a keyboard player rolls at once.
    btnRoll->setFocus(Qt::OtherFocusReason);
    SayWhoseTurn();
}

// ---- New game, browser, menu ----------------------------------------------------

void TfrmNuboMain::TearDownGame() {
    // A pause still running belongs to the game being destroyed.
    Timer1->stop();
    State.TearDown();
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
    ShowRollCaption();
    // The first player's turn, with nothing rolled and nothing selected.
    State.SetUp(SelectedPlayers);
    grid.setEnabled(true);
    ShowRowLabels();
    State.Card(0).ShowMaxColumn(grid);
    ShowName(*edtNameRoll, State.Card(0).GetPlayerName());
    edtScoreRoll->setText(Decimal(State.Card(0).GetTotal()));
    // The first turn starts on the Roll button, as every later one does.
    btnRoll->setFocus(Qt::OtherFocusReason);
    SayWhoseTurn();
}

void TfrmNuboMain::NewGame1Click() {
    if (State.GameActive) {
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
    const TScoreCard &card = State.Card(State.ViewPlayer);
    ShowName(*edtNameRoll, card.GetPlayerName());
    edtScoreRoll->setText(Decimal(card.GetTotal()));
}

void TfrmNuboMain::sbRollDownClick() {
    // Without a game there are no cards to browse.
    if (!State.GameActive || State.Cards.empty()) {
        return;
    }
    if (State.ViewPlayer + 1 <= State.CardCount() - 1) {
        ++State.ViewPlayer;
    }
    ShowBrowsedPlayer();
}

void TfrmNuboMain::sbRollUpClick() {
    if (!State.GameActive || State.Cards.empty()) {
        return;
    }
    if (State.ViewPlayer - 1 >= 0) {
        --State.ViewPlayer;
    }
    ShowBrowsedPlayer();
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
