// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MainForm.h"

#include "About.h"
#include "AppIcon.h"
#include "BusyCursor.h"
#include "ButtonKeys.h"
#include "Colours.h"
#include "Die.h"
#include "ErrorBox.h"
#include "PlayerFile.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "ScreenFit.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <utility>

TRollPhase RollPhase = rpRoll;
TfrmNuboMain *frmNuboMain = nullptr;

namespace {

// The designed place of the window's frame, and its outer size: 392 x 528 with a frame
// of 4 pixels on each side and a 23-pixel caption; Qt sizes the window without its frame.
constexpr int kOuterWidth = 392;
constexpr int kOuterHeight = 528;
constexpr int kFrameSide = 4;
constexpr int kCaptionHeight = 23;
const QPoint kDesignedPlace(292, 261);

QString Decimal(std::int32_t value) {
    return QString::number(value);
}

// Names are byte strings, one byte per character.
QString NameText(const std::string &name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TfrmNuboMain::TfrmNuboMain(QWidget *parent) : QMainWindow(parent) {
    // Enter presses the focused button here as in every window of the game.
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Quintaro"));
    setWindowIcon(AppIcon::Icon());
    setPalette(Colours::Palette(Colours::kMoneyGreen));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    resize(kOuterWidth - 2 * kFrameSide, kOuterHeight - kCaptionHeight - 2 * kFrameSide);
    // At its designed place where that fits the screen, else moved inside it.
    ScreenFit::Keep(*this, kDesignedPlace);

    BuildMenu();
    BuildControls();
    BuildDice();

    RollPhase = rpRoll;
    btnRoll->setText(QStringLiteral("Roll"));
    GameActive = false;
    RollNumber = 1;
    // The grid's column widths are set as it is made, at its first need.
}

TfrmNuboMain::~TfrmNuboMain() {
    Timer1->stop();
    for (TDie *&die : Dice) {
        delete die;
        die = nullptr;
    }
    for (auto &card : Cards) {
        card.reset();
    }
    Cards.clear();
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
    btnRoll->setText(QStringLiteral("Roll ") + Decimal(RollNumber));
}

// Every die back in the Rolled column and hidden, and the Roll button at Roll 1.
void TfrmNuboMain::StartRollCycle() {
    for (TDie *die : Dice) {
        die->Unsave();
        die->PickUp();
    }
    RollPhase = rpRoll;
    RollNumber = 1;
    ShowRollCaption();
}

void TfrmNuboMain::btnRollClick() {
    if (RollPhase == rpPickUp && AnyDieRolled()) {
        for (TDie *die : Dice) {
            die->PickUp();
        }
        RollPhase = rpRoll;
        ShowRollCaption();
    } else if (RollPhase == rpRoll && AnyDieHidden()) {
        // A cue that cannot be played ends the click here, before anything is rolled.
        mpPlayer->PlayCue(TCue::Roll);
        for (TDie *die : Dice) {
            die->Roll();
        }
        RollPhase = rpPickUp;
        btnRoll->setText(QStringLiteral("PickUp"));
        ++RollNumber;
        RolledThisTurn = true;
    }
    if (RollNumber > 3) {
        RollPhase = rpScore;
        btnRoll->setText(QStringLiteral("Have To Score"));
        btnRoll->setEnabled(false);
        RollNumber = 1;
    }
}

void TfrmNuboMain::sgScoreDisplaySelectCell(int /*col*/, int row) {
    SelRow = row;
}

bool TfrmNuboMain::MayScore() const {
    return GameActive && !GameOver && RolledThisTurn && !ScoredThisTurn && CurPlayer >= 0 &&
           CurPlayer < CardCount();
}

void TfrmNuboMain::sgScoreDisplayKeyDown(int key, Qt::KeyboardModifiers /*modifiers*/) {
    bool taken = false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && RowTable::IsScoringRow(SelRow) && MayScore()) {
        DiceValues faces{};
        for (std::size_t i = 0; i < Dice.size(); ++i) {
            faces[i] = Dice[i]->GetValue();
        }
        taken = Cards[static_cast<std::size_t>(CurPlayer)]->ScoreRow(
            static_cast<std::uint8_t>(SelRow), faces);
    }
    ScoreDisplay().RepaintNow();
    if (!taken) {
        return;
    }
    ScoredThisTurn = true;
    Cards[static_cast<std::size_t>(CurPlayer)]->ShowActualColumn(ScoreDisplay());

    // A missing cue must not leave the score half-done: it is reported, and the turn
    // goes on as if it had played.
    try {
        mpPlayer->PlayCue(TCue::Score);
    } catch (const EMCIDeviceError &error) {
        ErrorBox::Show(QString::fromLocal8Bit(error.what()));
    }

    // Through SelectCell this puts SelRow to 0, so a second Enter scores nothing.
    ScoreDisplay().SetCurrentCell(2, 0);

    if (CurPlayer == CardCount() - 1 && Cards[static_cast<std::size_t>(CurPlayer)]->IsComplete()) {
        GameOver = true;
        std::vector<TCardResult> results;
        results.reserve(Cards.size());
        for (const auto &each : Cards) {
            results.emplace_back(each->GetPlayerName(), each->GetTotal());
        }
        {
            const TBusyCursor busy;
            UpdateHighScores(results);
        }
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Done"),
                        QStringLiteral("Ok, game is over"), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        // Black on the button face, whatever the desktop's colours.
        box.setPalette(Colours::Palette());
        // Read out when the box comes up.
        box.setAccessibleName(box.windowTitle());
        box.setAccessibleDescription(box.text());
        box.exec();
        return;
    }
    if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void TfrmNuboMain::Timer1Timer() {
    // Only a running game has a pause to end; the teardown stops the timer, so a
    // tick never reaches a destroyed card.
    if (!GameActive || Cards.empty()) {
        Timer1->stop();
        return;
    }
    StartRollCycle();
    btnRoll->setEnabled(true);
    ++CurPlayer;
    if (CurPlayer > CardCount() - 1) {
        CurPlayer = 0;
    }
    RolledThisTurn = false;
    ScoredThisTurn = false;
    ClearActualColumn();
    Cards[static_cast<std::size_t>(CurPlayer)]->ShowActualColumn(ScoreDisplay());
    Timer1->stop();
}

const TScoreCard &TfrmNuboMain::Card(int index) const {
    return *Cards.at(static_cast<std::size_t>(index));
}

// ---- New game, browser, menu ----------------------------------------------------

void TfrmNuboMain::TearDownGame() {
    // A pause still running belongs to the game being destroyed.
    Timer1->stop();
    for (auto &card : Cards) {
        card.reset();
    }
    Cards.clear();
    GameActive = false;
    GameOver = false;
    RolledThisTurn = false;
    ScoredThisTurn = false;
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
    GameActive = true;
    GameOver = false;
    RolledThisTurn = false;
    ScoredThisTurn = false;
    btnRoll->setEnabled(true);
    ShowRollCaption();
    Cards.clear();
    Cards.reserve(SelectedPlayers.size());
    for (const std::string &name : SelectedPlayers) {
        Cards.push_back(std::make_unique<TScoreCard>(name));
    }
    grid.setEnabled(true);
    ShowRowLabels();
    Cards.front()->ShowMaxColumn(grid);
    edtNameRoll->setText(NameText(Cards.front()->GetPlayerName()));
    edtScoreRoll->setText(Decimal(Cards.front()->GetTotal()));
    CurPlayer = 0;
    ViewPlayer = 0;
    SelRow = 0;
}

void TfrmNuboMain::NewGame1Click() {
    if (GameActive) {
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
    const TScoreCard &card = *Cards[static_cast<std::size_t>(ViewPlayer)];
    edtNameRoll->setText(NameText(card.GetPlayerName()));
    edtScoreRoll->setText(Decimal(card.GetTotal()));
}

void TfrmNuboMain::sbRollDownClick() {
    // Without a game there are no cards to browse.
    if (!GameActive || Cards.empty()) {
        return;
    }
    if (ViewPlayer + 1 <= CardCount() - 1) {
        ++ViewPlayer;
    }
    ShowBrowsedPlayer();
}

void TfrmNuboMain::sbRollUpClick() {
    if (!GameActive || Cards.empty()) {
        return;
    }
    if (ViewPlayer - 1 >= 0) {
        --ViewPlayer;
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
