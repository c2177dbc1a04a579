// Quintaro - a dice game. MIT licence, see LICENSE.
#include "MainForm.h"

#include "About.h"
#include "AppIcon.h"
#include "Die.h"
#include "ErrorBox.h"
#include "PlayerFile.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>
#include <string>
#include <utility>

TRollPhase RollPhase = rpRoll;
TfrmNuboMain *frmNuboMain = nullptr;

namespace {

// The window is laid out for an outer size of 392 x 528 with a frame of 4 pixels on
// each side and a 23-pixel caption; Qt sizes the window without its frame.
constexpr int kOuterWidth = 392;
constexpr int kOuterHeight = 528;
constexpr int kFrameSide = 4;
constexpr int kCaptionHeight = 23;
constexpr int kLeft = 292;
constexpr int kTop = 261;

constexpr int kTurnPauseMs = 2000;

const QColor kMoneyGreen(192, 220, 192);
const QColor kSkyBlue(166, 202, 240);
const QColor kCream(255, 251, 240);
const QColor kBlue(0, 0, 255);

const QString kRollCue = QStringLiteral("dice.wav");
const QString kScoreCue = QStringLiteral("ding.wav");

void Fill(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    if (role == QPalette::Window) {
        widget->setAutoFillBackground(true);
    }
}

QLabel *MakeColumnLabel(const QString &text, QWidget *parent, const QRect &place) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    Fill(label, QPalette::WindowText, kBlue);
    return label;
}

QLineEdit *MakeReadOnlyBox(QWidget *parent, const QRect &place) {
    auto *box = new QLineEdit(parent);
    box->setGeometry(place);
    box->setReadOnly(true);
    Fill(box, QPalette::Base, kCream);
    box->hide();
    return box;
}

// What a screen reader says for a control: its name, then, when asked, its description.
void Describe(QWidget *widget, const QString &name, const QString &description) {
    if (!name.isEmpty()) {
        widget->setAccessibleName(name);
    }
    widget->setAccessibleDescription(description);
}

QToolButton *MakeArrow(Qt::ArrowType arrow, QWidget *parent, const QRect &place) {
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setGeometry(place);
    // Held down, the browser steps on like a spin button does.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    return button;
}

QString Decimal(std::int32_t value) {
    return QString::number(value);
}

// Names are byte strings, one byte per character.
QString NameText(const std::string &name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TfrmNuboMain::TfrmNuboMain(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quintaro"));
    setWindowIcon(AppIcon::Icon());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    move(kLeft, kTop);
    resize(kOuterWidth - 2 * kFrameSide, kOuterHeight - kCaptionHeight - 2 * kFrameSide);

    BuildMenu();
    BuildControls();

    // The dice belong to the window, not to the panel: they lie over it and are
    // drawn above it.
    for (std::size_t i = 0; i < Dice.size(); ++i) {
        Dice[i] = new TDie(20, 60 * static_cast<int>(i + 1), ClientArea);
        Dice[i]->hide();
        Dice[i]->raise();
        // The die names its face and column itself.
        Describe(Dice[i], QString(),
                 QStringLiteral("Die %1. Space moves it between the Rolled and the Saved column.")
                     .arg(i + 1));
    }

    setTabOrder(btnRoll, sgScoreDisplay);
    setTabOrder(sgScoreDisplay, edtNameRoll);
    setTabOrder(edtNameRoll, edtScoreRoll);
    setTabOrder(edtScoreRoll, sbRollUp);
    setTabOrder(sbRollUp, sbRollDown);
    QWidget *previous = sbRollDown;
    for (TDie *die : Dice) {
        setTabOrder(previous, die);
        previous = die;
    }

    RollPhase = rpRoll;
    btnRoll->setText(QStringLiteral("Roll"));
    GameActive = false;
    RollNumber = 1;
    sgScoreDisplay->setColumnWidth(1, 40);
    sgScoreDisplay->setColumnWidth(2, 50);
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

void TfrmNuboMain::BuildMenu() {
    QMenu *file1 = menuBar()->addMenu(QStringLiteral("File"));
    NewGame1 = file1->addAction(QStringLiteral("&New Game"));
    Exit1 = file1->addAction(QStringLiteral("E&xit"));

    mpPlayer = new TSoundCues(this);
    QMenu *miSound = menuBar()->addMenu(QStringLiteral("Sound"));
    miSound->addAction(mpPlayer->ToggleAction());

    QMenu *miScores = menuBar()->addMenu(QStringLiteral("Scores"));
    miScoresDisplay = miScores->addAction(QStringLiteral("Display"));

    QMenu *miHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    miHelpAbout = miHelp->addAction(QStringLiteral("&About..."));

    // F10 opens the menu bar from the keyboard, as on most desktops; the captions with
    // an access key open with Alt and that key.
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        const QList<QAction *> menus = menuBar()->actions();
        if (menus.isEmpty()) {
            return;
        }
        menuBar()->setActiveAction(menus.front());
        // Opened from the keyboard, the menu starts on its first item, so Enter works.
        if (QMenu *menu = menus.front()->menu(); menu && !menu->actions().isEmpty()) {
            menu->setActiveAction(menu->actions().front());
        }
    });

    connect(NewGame1, &QAction::triggered, this,
            [this] { ErrorBox::Guard([this] { NewGame1Click(); }); });
    connect(Exit1, &QAction::triggered, this,
            [this] { ErrorBox::Guard([this] { Exit1Click(); }); });
    connect(miScoresDisplay, &QAction::triggered, this,
            [this] { ErrorBox::Guard([this] { miScoresDisplayClick(); }); });
    connect(miHelpAbout, &QAction::triggered, this,
            [this] { ErrorBox::Guard([this] { miHelpAboutClick(); }); });
}

void TfrmNuboMain::BuildControls() {
    ClientArea = new QWidget(this);
    Fill(ClientArea, QPalette::Window, kMoneyGreen);
    setCentralWidget(ClientArea);

    auto *panel = new QFrame(ClientArea);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(8, 8, 177, 435);
    Fill(panel, QPalette::Window, kSkyBlue);
    panel->hide();
    pnlDicePanel = panel;
    Describe(pnlDicePanel, QStringLiteral("Dice"),
             QStringLiteral("The Rolled and the Saved column, with the Roll button."));

    lblRolling = MakeColumnLabel(QStringLiteral("Rolled"), pnlDicePanel, QRect(16, 24, 47, 16));
    lblSaved = MakeColumnLabel(QStringLiteral("Saved"), pnlDicePanel, QRect(112, 24, 46, 16));

    btnRoll = new QPushButton(QStringLiteral("Roll"), pnlDicePanel);
    btnRoll->setGeometry(0, 401, 177, 33);
    btnRoll->setEnabled(false);
    // Its name is its caption, which tells what the next press does.
    Describe(btnRoll, QString(),
             QStringLiteral("Rolls the dice in the Rolled column, up to three times a turn; "
                            "PickUp takes up the dice left there for the next roll."));

    sgScoreDisplay = new TStringGrid(ClientArea);
    sgScoreDisplay->setGeometry(192, 8, 185, 436);
    sgScoreDisplay->hide();
    sgScoreDisplay->setEnabled(false);
    Describe(sgScoreDisplay, QStringLiteral("Score card"),
             QStringLiteral("The current player's card: row, maximum and score. Choose a free "
                            "row with the arrow keys and press Enter to score it."));

    edtNameRoll = MakeReadOnlyBox(ClientArea, QRect(192, 448, 94, 21));
    Describe(edtNameRoll, QStringLiteral("Player"),
             QStringLiteral("The player shown with the browser arrows."));

    // The spin button of the browser: an up arrow over a down arrow.
    sbRoll = new QWidget(ClientArea);
    sbRoll->setGeometry(295, 448, 17, 20);
    sbRollUp = MakeArrow(Qt::UpArrow, sbRoll, QRect(0, 0, 17, 10));
    sbRollDown = MakeArrow(Qt::DownArrow, sbRoll, QRect(0, 10, 17, 10));
    sbRoll->hide();
    Describe(sbRoll, QStringLiteral("Player browser"),
             QStringLiteral("Shows each player's name and total in turn."));
    Describe(sbRollUp, QStringLiteral("Previous player"),
             QStringLiteral("Shows the player before the one shown."));
    Describe(sbRollDown, QStringLiteral("Next player"),
             QStringLiteral("Shows the player after the one shown."));

    edtScoreRoll = MakeReadOnlyBox(ClientArea, QRect(319, 448, 57, 21));
    Describe(edtScoreRoll, QStringLiteral("Total"),
             QStringLiteral("The grand total of the player shown."));

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTurnPauseMs);

    connect(btnRoll, &QPushButton::clicked, this,
            [this] { ErrorBox::Guard([this] { btnRollClick(); }); });
    connect(sgScoreDisplay, &TStringGrid::SelectCell, this, [this](int col, int row) {
        ErrorBox::Guard([this, col, row] { sgScoreDisplaySelectCell(col, row); });
    });
    connect(sgScoreDisplay, &TStringGrid::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers modifiers) {
                ErrorBox::Guard([this, key, modifiers] { sgScoreDisplayKeyDown(key, modifiers); });
            });
    connect(sbRollUp, &QToolButton::clicked, this,
            [this] { ErrorBox::Guard([this] { sbRollUpClick(); }); });
    connect(sbRollDown, &QToolButton::clicked, this,
            [this] { ErrorBox::Guard([this] { sbRollDownClick(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { ErrorBox::Guard([this] { Timer1Timer(); }); });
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
        mpPlayer->PlayCue(kRollCue);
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
        // Its name is its caption, which tells what the next press does.
        Describe(btnRoll, QString(),
                 QStringLiteral("Rolls the dice in the Rolled column, up to three times a turn; "
                                "PickUp takes up the dice left there for the next roll."));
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
    sgScoreDisplay->RepaintNow();
    if (!taken) {
        return;
    }
    ScoredThisTurn = true;
    Cards[static_cast<std::size_t>(CurPlayer)]->ShowActualColumn(*sgScoreDisplay);

    // A missing cue must not leave the score half-done: it is reported, and the turn
    // goes on as if it had played.
    try {
        mpPlayer->PlayCue(kScoreCue);
    } catch (const EMCIDeviceError &error) {
        ErrorBox::Show(QString::fromLocal8Bit(error.what()));
    }

    // Through SelectCell this puts SelRow to 0, so a second Enter scores nothing.
    sgScoreDisplay->SetCurrentCell(2, 0);

    if (CurPlayer == CardCount() - 1 && Cards[static_cast<std::size_t>(CurPlayer)]->IsComplete()) {
        GameOver = true;
        std::vector<TCardResult> results;
        results.reserve(Cards.size());
        for (const auto &each : Cards) {
            results.emplace_back(each->GetPlayerName(), each->GetTotal());
        }
        UpdateHighScores(results);
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Done"),
                        QStringLiteral("Ok, game is over"), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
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
    Cards[static_cast<std::size_t>(CurPlayer)]->ShowActualColumn(*sgScoreDisplay);
    Timer1->stop();
}

bool TfrmNuboMain::IsPauseRunning() const {
    return Timer1->isActive();
}

bool TfrmNuboMain::SoundOn() const {
    return mpPlayer->SoundOn();
}

const TScoreCard &TfrmNuboMain::Card(int index) const {
    return *Cards.at(static_cast<std::size_t>(index));
}

TDie *TfrmNuboMain::Die(int i) const {
    return Dice.at(static_cast<std::size_t>(i - 1));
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
    // Its name is its caption, which tells what the next press does.
    Describe(btnRoll, QString(),
             QStringLiteral("Rolls the dice in the Rolled column, up to three times a turn; "
                            "PickUp takes up the dice left there for the next roll."));
    SelectedPlayers.clear();
    ClearActualColumn();
}

void TfrmNuboMain::SetUpGame() {
    sgScoreDisplay->show();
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
    sgScoreDisplay->setEnabled(true);
    ShowRowLabels();
    Cards.front()->ShowMaxColumn(*sgScoreDisplay);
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
    ::ShowRowLabels(*sgScoreDisplay);
}

void TfrmNuboMain::ClearActualColumn() {
    ClearActualCells(*sgScoreDisplay);
    edtNameRoll->clear();
    edtScoreRoll->clear();
}
