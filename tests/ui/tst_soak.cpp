// Quintaro - a dice game. MIT licence, see LICENSE.
// Event-storm soak: the real main window, player dialog and the two other dialogs,
// driven offscreen by a seeded random stream of the things a player can do. After every
// step the game's invariants are checked against a record the harness keeps itself. A
// failing run prints its seed and shrinks to the shortest action list that still fails
// the same way, ready to be turned into a regression test.
//
// QUINTARO_SOAK_ACTIONS sets the length of the storm, QUINTARO_SOAK_SEED its seed.
//
// The cue files are left out of the play folder: while sound is on, each cue fails
// with the error the game describes for a missing cue, so the storm needs no audio
// system and covers that path too. Sound is off for most of the storm.
#include "About.h"
#include "ChildRun.h"
#include "Controls.h"
#include "Die.h"
#include "DieView.h"
#include "ErrorBox.h"
#include "GameFolder.h"
#include "MainForm.h"
#include "Models.h"
#include "NameText.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "Random.h"
#include "RecordFile.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using GameFolder::kScoringRows;

constexpr int kDefaultActions = 5000;
constexpr std::uint32_t kDefaultSeed = 20240607;

// ---- Actions ----------------------------------------------------------------------

// One command inside the player dialog.
enum class TDialogKind {
    Add,      // a name of kind A typed and "Add Name To List" clicked
    Click,    // item A (modulo the list) clicked, with modifier B (0 none, 1 Ctrl, 2 Shift)
    ClearAll, // "Clear All"
    Remove,   // "Clear Selected"
    Tick,     // the turn timer's tick, if it is running
    Done,     // "Done" (ends the dialog)
    CloseBox, // the close box (ends the dialog)
};

struct TDialogOp {
    TDialogKind Kind;
    int A = 0;
    int B = 0;
};

enum class TKind {
    Roll,      // click on the Roll button
    Die,       // click on die A
    SelectRow, // click on grid row A
    GridKey,   // key A of kGridKeys, modifier B, into the grid
    FocusKey,  // key A of kFocusKeys into whatever has the focus
    Tick,      // the turn timer's tick, if it is running
    Browser,   // browser arrow: A 0 up, 1 down
    Sound,     // Sound, Turn Off / Turn On
    NewGame,   // File, New Game, with the dialog commands Ops, dice seeded with Seed
    Dialog,    // Scores (A 0) or About (A 1), a tick while open, then closed
    PlayTurn,  // roll A+1 times, score the first free row from row B on, tick if Seed odd
};

struct TAction {
    TKind Kind;
    int A = 0;
    int B = 0;
    std::uint32_t Seed = 0;
    std::vector<TDialogOp> Ops;
};

const std::array<Qt::Key, 10> kGridKeys = {
    Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Up,       Qt::Key_Down,  Qt::Key_Home,
    Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Space, Qt::Key_A};
const std::array<Qt::KeyboardModifiers, 4> kModifiers = {Qt::NoModifier, Qt::ShiftModifier,
                                                         Qt::ControlModifier, Qt::KeypadModifier};
const std::array<Qt::Key, 6> kFocusKeys = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Space,
                                           Qt::Key_Return, Qt::Key_Up,      Qt::Key_Down};

// The names the dialog is given: the kinds a player might type.
QString NameOfKind(int kind, int variant, const QStringList &listed) {
    switch (kind % 9) {
    case 0:
        return QString();
    case 1:
        return listed.isEmpty() ? QStringLiteral("Ann") : listed[variant % listed.size()];
    case 2:
        return QString(40, QChar(u'A' + variant % 3));
    case 3:
        return QString(1 + variant % 4, QLatin1Char(' '));
    case 4:
        return QStringLiteral("Zo\u00eb ") + QString::number(variant % 4); // Latin-1
    case 5:
        return QStringLiteral("\u5c71\u7530") + QString::number(variant % 3); // outside Latin-1
    case 6:
        return QStringLiteral("\U0001F3B2") + QString::number(variant % 3); // outside 16 bits
    case 7:
        // The same first 30 characters as another long name, different after them.
        return QString(30, QLatin1Char('L')) + QString::number(variant % 5);
    default:
        return QStringLiteral("P") + QString::number(variant % 6);
    }
}

QString Describe(const TDialogOp &op) {
    switch (op.Kind) {
    case TDialogKind::Add:
        return QStringLiteral("Add(%1,%2)").arg(op.A).arg(op.B);
    case TDialogKind::Click:
        return QStringLiteral("Click(%1,%2)").arg(op.A).arg(op.B);
    case TDialogKind::ClearAll:
        return QStringLiteral("ClearAll");
    case TDialogKind::Remove:
        return QStringLiteral("Remove");
    case TDialogKind::Tick:
        return QStringLiteral("Tick");
    case TDialogKind::Done:
        return QStringLiteral("Done");
    case TDialogKind::CloseBox:
        return QStringLiteral("CloseBox");
    }
    return QString();
}

QString Describe(const TAction &a) {
    switch (a.Kind) {
    case TKind::Roll:
        return QStringLiteral("Roll");
    case TKind::Die:
        return QStringLiteral("Die(%1)").arg(a.A);
    case TKind::SelectRow:
        return QStringLiteral("SelectRow(%1)").arg(a.A);
    case TKind::GridKey:
        return QStringLiteral("GridKey(%1,%2)").arg(a.A).arg(a.B);
    case TKind::FocusKey:
        return QStringLiteral("FocusKey(%1)").arg(a.A);
    case TKind::Tick:
        return QStringLiteral("Tick");
    case TKind::Browser:
        return QStringLiteral("Browser(%1)").arg(a.A);
    case TKind::Sound:
        return QStringLiteral("Sound");
    case TKind::Dialog:
        return QStringLiteral("Dialog(%1)").arg(a.A);
    case TKind::PlayTurn:
        return QStringLiteral("PlayTurn(%1,%2,%3)").arg(a.A).arg(a.B).arg(a.Seed);
    case TKind::NewGame: {
        QStringList ops;
        for (const TDialogOp &op : a.Ops) {
            ops << Describe(op);
        }
        return QStringLiteral("NewGame(%1: %2)").arg(a.Seed).arg(ops.join(QLatin1Char(' ')));
    }
    }
    return QString();
}

std::vector<TDialogOp> MakeDialogOps(std::mt19937 &rng) {
    std::vector<TDialogOp> ops;
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int count = pick(8);
    for (int i = 0; i < count; ++i) {
        const int r = pick(100);
        if (r < 40) {
            ops.push_back({TDialogKind::Add, pick(9), pick(100)});
        } else if (r < 75) {
            ops.push_back({TDialogKind::Click, pick(100), pick(3)});
        } else if (r < 85) {
            ops.push_back({TDialogKind::Remove});
        } else if (r < 88) {
            ops.push_back({TDialogKind::ClearAll});
        } else {
            ops.push_back({TDialogKind::Tick});
        }
    }
    // Most games pick somebody; a few start nobody or leave by the close box.
    const int end = pick(100);
    if (end < 75) {
        ops.push_back({TDialogKind::Click, pick(100), 0});
        if (pick(2) == 0) {
            ops.push_back({TDialogKind::Click, pick(100), 1});
        }
        ops.push_back({TDialogKind::Done});
    } else if (end < 90) {
        ops.push_back({TDialogKind::Done});
    } else {
        ops.push_back({TDialogKind::CloseBox});
    }
    return ops;
}

TAction Act(TKind kind, int a = 0, int b = 0, std::uint32_t seed = 0) {
    TAction action;
    action.Kind = kind;
    action.A = a;
    action.B = b;
    action.Seed = seed;
    return action;
}

std::vector<TAction> MakeStorm(std::uint32_t seed, int count) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<TAction> storm;
    storm.reserve(static_cast<std::size_t>(count));
    // Sound goes off first; the storm turns it on now and then, for a few actions.
    storm.push_back(Act(TKind::Sound));
    int soundOffIn = -1;
    for (int i = 1; i < count; ++i) {
        if (soundOffIn == 0) {
            storm.push_back(Act(TKind::Sound));
            soundOffIn = -1;
            continue;
        }
        if (soundOffIn > 0) {
            --soundOffIn;
        }
        const int r = pick(1000);
        TAction a = Act(TKind::Roll);
        if (r < 130) {
            a = Act(TKind::Roll);
        } else if (r < 250) {
            a = Act(TKind::Die, 1 + pick(5));
        } else if (r < 350) {
            a = Act(TKind::SelectRow, pick(18));
        } else if (r < 450) {
            a = Act(TKind::GridKey, pick(static_cast<int>(kGridKeys.size())), pick(4));
        } else if (r < 490) {
            a = Act(TKind::FocusKey, pick(static_cast<int>(kFocusKeys.size())));
        } else if (r < 580) {
            a = Act(TKind::Tick);
        } else if (r < 610) {
            a = Act(TKind::Browser, pick(2));
        } else if (r < 615 && soundOffIn < 0) {
            a = Act(TKind::Sound);
            soundOffIn = 1 + pick(6);
        } else if (r < 625) {
            a = Act(TKind::NewGame, 0, 0, static_cast<std::uint32_t>(rng()));
            a.Ops = MakeDialogOps(rng);
        } else if (r < 630) {
            a = Act(TKind::Dialog, pick(2));
        } else {
            a = Act(TKind::PlayTurn, pick(3), pick(13), static_cast<std::uint32_t>(pick(4)));
        }
        storm.push_back(a);
    }
    return storm;
}

// ---- What the harness remembers between steps ------------------------------------

struct TLineSeen {
    std::int32_t Score = 0;
    bool Used = false;
};
using TCardSeen = std::array<TLineSeen, 18>;
using TRecordSeen = std::pair<std::string, std::int32_t>; // name, high score

struct TRunStats {
    int Games = 0;
    int GamesOver = 0;
    int NewGameDuringPause = 0;
    int NewGameAfterOver = 0;
    int Scores = 0;
    int Ticks = 0;
    int CueErrors = 0;
};

// A failure: which action, and what went wrong.
struct TFailure {
    std::size_t Action = 0;
    QString What;
};

} // namespace

// Runs one storm on a fresh window in a fresh folder and checks after each step.
class TSoakRun : public QObject, private GameFolder::TGame {
    Q_OBJECT
public:
    TSoakRun();
    ~TSoakRun() override;

    bool Ready() const { return IsReady; }
    // Why the run could not be set up, when it could not.
    QString SetUpFailure() const { return Why; }
    // The first failure, or none.
    std::optional<TFailure> Play(const std::vector<TAction> &storm);
    const TRunStats &Stats() const { return Stats_; }

private:
    void Do(const TAction &a);
    void DoDialogOp();
    void AnswerModal();
    void TickIfRunning();
    void ClickRow(int row);
    void PlayTurn(const TAction &a);
    // Checks the invariants; the first broken one is kept in Broken.
    void Check(const QString &where);
    void CheckWhileDialogOpen();
    void Fail(const QString &what);
    void Snapshot();
    QListView *List() const;

    QTimer Driver;
    bool IsReady = false;
    QString Why;

    // The dialog commands still to run, while the player dialog is open.
    std::vector<TDialogOp> PendingOps;
    std::size_t NextOp = 0;
    bool TickInModal = false;

    // Modal message boxes seen during the current step; the error boxes raised
    // during it are in Errors.
    QStringList Boxes;
    bool SoundOnBefore = false;

    // The harness's own record of the game.
    std::vector<TCardSeen> CardsSeen;
    std::vector<std::string> NamesSeen;
    int ScoresThisTurn = 0;
    bool RolledThisTurn = false;
    bool GameOverSeen = false;
    std::int32_t CurPlayerSeen = 0;
    int TurnTicks = 0;
    std::array<TDieState, 5> DiceSeen{};
    std::vector<TRecordSeen> RecordsSeen;

    std::optional<QString> Broken;
    TRunStats Stats_;
};

TSoakRun::TSoakRun() {
    Prepare();
    if (!EnterFreshFolder()) {
        Why = QStringLiteral("no fresh temporary folder");
        return;
    }
    for (const QString &file : GameFolder::kFaceFiles) {
        Why = GameFolder::CopyFailure(file);
        if (!Why.isEmpty()) {
            return;
        }
    }
    // A failure here has failed the case already, with its reason.
    MakeWindows(GameFolder::TDialogs::All);
    if (!Win) {
        Why = QStringLiteral("the windows could not be made");
        return;
    }
    Win->show();
    if (!QTest::qWaitForWindowExposed(Win.get())) {
        Why = QStringLiteral("the window was never shown");
        return;
    }
    // Counts the ticks that end a pause; connected after the window's own handler.
    connect(Named<QTimer>(QStringLiteral("Timer1")), &QTimer::timeout, this,
            [this] { ++TurnTicks; });
    // Answers modal windows the moment their loop runs, one command per turn of it.
    Driver.setInterval(0);
    connect(&Driver, &QTimer::timeout, this, &TSoakRun::AnswerModal);
    Driver.start();
    IsReady = true;
}

TSoakRun::~TSoakRun() {
    Driver.stop();
    TearDown();
}

QListView *TSoakRun::List() const {
    return Controls::Find<QListView>(*Players, QStringLiteral("lstCurrentPlayers"));
}

void TSoakRun::Fail(const QString &what) {
    if (!Broken) {
        Broken = what;
    }
}

std::optional<TFailure> TSoakRun::Play(const std::vector<TAction> &storm) {
    Snapshot();
    for (std::size_t i = 0; i < storm.size(); ++i) {
        Do(storm[i]);
        // A modal answer queued by the step runs now, so nothing is left for the next.
        QCoreApplication::sendPostedEvents();
        if (Broken) {
            return TFailure{i, *Broken};
        }
    }
    return std::nullopt;
}

void TSoakRun::TickIfRunning() {
    // A timer only ticks while it runs; the tick is delivered at once.
    if (Named<QTimer>(QStringLiteral("Timer1"))->isActive()) {
        ++Stats_.Ticks;
        QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                  Qt::DirectConnection);
    }
}

void TSoakRun::ClickRow(int row) {
    // The grid is made at its first need: before that, there is none to click.
    TStringGrid *grid = Controls::Find<TStringGrid>(*Win, QStringLiteral("sgScoreDisplay"));
    if (!grid || !grid->isVisible() || !grid->isEnabled()) {
        return;
    }
    const QModelIndex cell = grid->model()->index(row, 2);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(cell).center());
}

void TSoakRun::PlayTurn(const TAction &a) {
    for (int i = 0; i <= a.A && Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled(); ++i) {
        if (!Named<QPushButton>(QStringLiteral("btnRoll"))->isVisible()) {
            break;
        }
        QTest::mouseClick(Named<QPushButton>(QStringLiteral("btnRoll")), Qt::LeftButton);
        Check(QStringLiteral("PlayTurn roll"));
    }
    if (!Win->Game().GameActive() || Win->Game().CardCount() == 0) {
        return;
    }
    const TScoreCard &card = Win->Game().Card(Win->Game().CurPlayer());
    for (std::size_t k = 0; k < kScoringRows.size(); ++k) {
        const int row = kScoringRows[(static_cast<std::size_t>(a.B) + k) % kScoringRows.size()];
        if (!card.GetLine(row).IsUsed()) {
            ClickRow(row);
            Check(QStringLiteral("PlayTurn select"));
            QTest::keyClick(Named<TStringGrid>(QStringLiteral("sgScoreDisplay")), Qt::Key_Return);
            Check(QStringLiteral("PlayTurn enter"));
            break;
        }
    }
    if (a.Seed % 2 == 1) {
        TickIfRunning();
    }
}

void TSoakRun::Do(const TAction &a) {
    Boxes.clear();
    Errors.clear();
    SoundOnBefore = Named<TSoundCues>(QStringLiteral("mpPlayer"))->SoundOn();
    const bool pauseBefore = Named<QTimer>(QStringLiteral("Timer1"))->isActive();
    const bool overBefore = Win->Game().GameOver();
    switch (a.Kind) {
    case TKind::Roll:
        if (Named<QPushButton>(QStringLiteral("btnRoll"))->isVisible()) {
            QTest::mouseClick(Named<QPushButton>(QStringLiteral("btnRoll")), Qt::LeftButton);
        }
        break;
    case TKind::Die:
        if (Die(a.A)->isVisible()) {
            QTest::mouseClick(Die(a.A), Qt::LeftButton);
        }
        break;
    case TKind::SelectRow:
        ClickRow(a.A);
        break;
    case TKind::GridKey:
        if (TStringGrid *grid = Controls::Find<TStringGrid>(*Win, QStringLiteral("sgScoreDisplay"));
            grid && grid->isVisible() && grid->isEnabled()) {
            grid->setFocus();
            QTest::keyClick(grid, kGridKeys[static_cast<std::size_t>(a.A)],
                            kModifiers[static_cast<std::size_t>(a.B)]);
        }
        break;
    case TKind::FocusKey:
        // Keys go to the focused control of the window the player is looking at.
        if (QWidget *focus = QApplication::focusWidget();
            focus != nullptr && focus->isVisible() && focus->window() == Win.get()) {
            QTest::keyClick(focus, kFocusKeys[static_cast<std::size_t>(a.A)]);
        }
        break;
    case TKind::Tick:
        TickIfRunning();
        break;
    case TKind::Browser: {
        QToolButton *arrow = a.A == 0 ? Named<QToolButton>(QStringLiteral("sbRollUp"))
                                      : Named<QToolButton>(QStringLiteral("sbRollDown"));
        if (arrow->isVisible()) {
            QTest::mouseClick(arrow, Qt::LeftButton);
        }
        break;
    }
    case TKind::Sound:
        Named<QAction>(QStringLiteral("miToggleSound"))->trigger();
        break;
    case TKind::NewGame:
        if (pauseBefore) {
            ++Stats_.NewGameDuringPause;
        }
        if (overBefore) {
            ++Stats_.NewGameAfterOver;
        }
        PendingOps = a.Ops;
        NextOp = 0;
        Named<QAction>(QStringLiteral("NewGame1"))->trigger();
        PendingOps.clear();
        // As on a desktop, the main window is active again once the dialog is gone.
        Win->activateWindow();
        // "Done" seeds from the clock; the storm wants the same rolls every run.
        Random::Seed(a.Seed);
        break;
    case TKind::Dialog:
        TickInModal = true;
        (a.A == 0 ? Named<QAction>(QStringLiteral("miScoresDisplay"))
                  : Named<QAction>(QStringLiteral("miHelpAbout")))
            ->trigger();
        TickInModal = false;
        Win->activateWindow();
        break;
    case TKind::PlayTurn:
        PlayTurn(a);
        break;
    }
    Check(Describe(a));
    if (a.Kind == TKind::NewGame && Win->Game().GameActive()) {
        ++Stats_.Games;
    }
}

// Runs inside whatever modal loop is open.
void TSoakRun::AnswerModal() {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return;
    }
    if (modal == Players.get()) {
        DoDialogOp();
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        Boxes << box->windowTitle() + QLatin1Char('|') + box->text();
        // A tick may fall due while the box is open.
        TickIfRunning();
        if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            box->close();
        }
        return;
    }
    if (modal == About.get() || modal == Scores.get()) {
        if (TickInModal) {
            TickIfRunning();
        }
        modal->close();
        return;
    }
    Fail(QStringLiteral("an unexpected modal window: ") + modal->metaObject()->className());
    modal->close();
}

void TSoakRun::DoDialogOp() {
    CheckWhileDialogOpen();
    if (NextOp >= PendingOps.size()) {
        QTest::mouseClick(Controls::Find<QPushButton>(*Players, QStringLiteral("btnDone")),
                          Qt::LeftButton);
        return;
    }
    const TDialogOp op = PendingOps[NextOp++];
    QListView *list = List();
    const int count = list->model()->rowCount();
    switch (op.Kind) {
    case TDialogKind::Add: {
        QStringList listed;
        for (int i = 0; i < count; ++i) {
            listed << list->model()->index(i, 0).data().toString();
        }
        auto *entry = Controls::Find<QLineEdit>(*Players, QStringLiteral("edtNameEntry"));
        entry->setText(NameOfKind(op.A, op.B, listed));
        QTest::mouseClick(Controls::Find<QPushButton>(*Players, QStringLiteral("btnAddToList")),
                          Qt::LeftButton);
        break;
    }
    case TDialogKind::Click:
        if (count > 0) {
            const QModelIndex item = list->model()->index(op.A % count, 0);
            list->scrollTo(item);
            const Qt::KeyboardModifiers mod = op.B == 1   ? Qt::ControlModifier
                                              : op.B == 2 ? Qt::ShiftModifier
                                                          : Qt::NoModifier;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, mod,
                              list->visualRect(item).center());
        }
        break;
    case TDialogKind::ClearAll:
        QTest::mouseClick(Controls::Find<QPushButton>(*Players, QStringLiteral("btnClearAll")),
                          Qt::LeftButton);
        break;
    case TDialogKind::Remove:
        QTest::mouseClick(Controls::Find<QPushButton>(*Players, QStringLiteral("btnRemove")),
                          Qt::LeftButton);
        break;
    case TDialogKind::Tick:
        TickIfRunning();
        break;
    case TDialogKind::Done:
        QTest::mouseClick(Controls::Find<QPushButton>(*Players, QStringLiteral("btnDone")),
                          Qt::LeftButton);
        break;
    case TDialogKind::CloseBox:
        Players->close();
        break;
    }
}

// While the player dialog is open the old game is gone, and so is its pause.
void TSoakRun::CheckWhileDialogOpen() {
    if (Win->Game().GameActive() || Win->Game().CardCount() != 0) {
        Fail(QStringLiteral("a game is still set up while the player dialog is open"));
    }
    if (Named<QTimer>(QStringLiteral("Timer1"))->isActive()) {
        Fail(QStringLiteral("the turn timer runs while the player dialog is open"));
    }
    if (!SelectedPlayers.empty()) {
        Fail(QStringLiteral("SelectedPlayers is not empty while the player dialog is open"));
    }
    if (Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled()) {
        Fail(QStringLiteral("the Roll button is enabled while the player dialog is open"));
    }
}

void TSoakRun::Snapshot() {
    CardsSeen.clear();
    NamesSeen.clear();
    for (int i = 0; i < Win->Game().CardCount(); ++i) {
        TCardSeen seen;
        for (int r = 1; r <= RowTable::kRowCount; ++r) {
            const TLines &line = Win->Game().Card(i).GetLine(r);
            seen[static_cast<std::size_t>(r)] = {line.GetScore(), line.IsUsed()};
        }
        CardsSeen.push_back(seen);
        NamesSeen.push_back(Win->Game().Card(i).GetPlayerName());
    }
    CurPlayerSeen = Win->Game().CurPlayer();
    GameOverSeen = Win->Game().GameOver();
    for (int i = 1; i <= 5; ++i) {
        DiceSeen[static_cast<std::size_t>(i - 1)] = DieView::StateOf(*Die(i));
    }
}

void TSoakRun::Check(const QString &where) {
    const auto fail = [this, &where](const QString &what) {
        Fail(where + QStringLiteral(": ") + what);
    };

    // Error boxes: only a cue that cannot be played, and only while sound is on.
    for (const QString &error : Errors) {
        const bool cue = error.contains(QStringLiteral("dice.wav")) ||
                         error.contains(QStringLiteral("ding.wav"));
        if (!cue || !SoundOnBefore) {
            fail(QStringLiteral("error box: ") + error);
        } else {
            ++Stats_.CueErrors;
        }
    }
    Errors.clear();

    // A new game (or none) starts the harness's record afresh.
    const bool newGame = Win->Game().CardCount() != static_cast<int>(CardsSeen.size()) ||
                         where.startsWith(QStringLiteral("NewGame"));
    const bool turnChanged = TurnTicks > 0;
    TurnTicks = 0;
    if (newGame || turnChanged) {
        ScoresThisTurn = 0;
        RolledThisTurn = false;
    }

    // Dice: their place follows their state.
    bool anyHidden = false;
    bool anyOnShow = false;
    for (int i = 1; i <= 5; ++i) {
        const TDie *die = Die(i);
        const TDieState state = DieView::StateOf(*die);
        const int left = state == dsSaved ? 120 : 20;
        if (die->x() != left || die->y() != 60 * i || die->isVisible() != (state != dsHidden)) {
            fail(QStringLiteral("die %1 stands at %2,%3 (shown %4) in state %5")
                     .arg(i)
                     .arg(die->x())
                     .arg(die->y())
                     .arg(die->isVisible())
                     .arg(int(state)));
        }
        // What a screen reader hears of the die names the column it stands in.
        const QString column =
            state == dsSaved ? QStringLiteral("Saved") : QStringLiteral("Rolled");
        if (!die->accessibleName().endsWith(column)) {
            fail(QStringLiteral("die %1 stands in the %2 column but is named \"%3\"")
                     .arg(i)
                     .arg(column, die->accessibleName()));
        }
        if (state != dsHidden && (die->GetValue() < 1 || die->GetValue() > 6)) {
            fail(QStringLiteral("die %1 shows face %2").arg(i).arg(die->GetValue()));
        }
        if (DiceSeen[static_cast<std::size_t>(i - 1)] == dsHidden && state == dsRolled) {
            RolledThisTurn = true;
        }
        anyHidden = anyHidden || state == dsHidden;
        anyOnShow = anyOnShow || state != dsHidden;
    }

    // The Roll button shows the phase.
    const QPushButton *roll = Named<QPushButton>(QStringLiteral("btnRoll"));
    const std::int32_t rollNumber = Win->Game().RollNumber();
    if (rollNumber < 1 || rollNumber > 3) {
        fail(QStringLiteral("RollNumber is %1").arg(rollNumber));
    }
    QString caption;
    bool enabled = true;
    switch (Win->Game().RollPhase()) {
    case rpRoll:
        caption = QStringLiteral("Roll %1").arg(rollNumber);
        if (Win->Game().GameActive() && !anyHidden) {
            fail(QStringLiteral("phase Roll with no die hidden"));
        }
        break;
    case rpPickUp:
        caption = QStringLiteral("PickUp");
        if (!anyOnShow) {
            fail(QStringLiteral("phase PickUp with every die hidden"));
        }
        break;
    case rpScore:
        caption = QStringLiteral("Have To Score");
        enabled = false;
        break;
    }
    if (!Win->Game().GameActive()) {
        // No game yet, or torn down: Roll (or Roll 1) and disabled, dice hidden.
        enabled = false;
        if (Win->Game().CardCount() == 0 && roll->text() == QLatin1String("Roll")) {
            caption = QStringLiteral("Roll");
        }
        if (anyOnShow || Named<QTimer>(QStringLiteral("Timer1"))->isActive() ||
            Win->Game().RollPhase() != rpRoll) {
            fail(QStringLiteral("no game, yet dice on show, a pause or a phase"));
        }
    }
    if (roll->text() != caption || roll->isEnabled() != enabled) {
        fail(QStringLiteral("Roll button reads \"%1\" (enabled %2) in phase %3, roll %4")
                 .arg(roll->text())
                 .arg(roll->isEnabled())
                 .arg(int(Win->Game().RollPhase()))
                 .arg(rollNumber));
    }

    // The cards.
    const int count = Win->Game().CardCount();
    if (Win->Game().GameActive() != (count > 0)) {
        fail(
            QStringLiteral("GameActive %1 with %2 cards").arg(Win->Game().GameActive()).arg(count));
    }
    if (count > 0 && (Win->Game().CurPlayer() < 0 || Win->Game().CurPlayer() >= count)) {
        fail(QStringLiteral("CurPlayer %1 of %2").arg(Win->Game().CurPlayer()).arg(count));
    }
    int newScores = 0;
    for (int i = 0; i < count; ++i) {
        const TScoreCard &card = Win->Game().Card(i);
        std::int32_t upper = 0;
        std::int32_t lower = 0;
        for (int r = 1; r <= RowTable::kRowCount; ++r) {
            const TLines &line = card.GetLine(r);
            if (RowTable::IsScoringRow(r)) {
                if (line.GetScore() < 0 || line.GetScore() > RowTable::Row(r).MaxScore) {
                    fail(QStringLiteral("card %1 row %2 holds %3")
                             .arg(i)
                             .arg(r)
                             .arg(line.GetScore()));
                }
                (r <= 6 ? upper : lower) += line.GetScore();
            }
            if (newGame) {
                continue;
            }
            const TLineSeen &was =
                CardsSeen[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)];
            const bool changed = line.IsUsed() != was.Used || line.GetScore() != was.Score;
            if (changed && i != CurPlayerSeen) {
                fail(QStringLiteral("card %1 changed in player %2's turn")
                         .arg(i)
                         .arg(CurPlayerSeen));
            }
            if (!RowTable::IsScoringRow(r)) {
                continue;
            }
            if (was.Used && !line.IsUsed()) {
                fail(QStringLiteral("card %1 row %2 became unused").arg(i).arg(r));
            }
            if (was.Used && line.GetScore() != was.Score &&
                !(r == RowTable::kQuintaro && line.GetScore() == was.Score + 100)) {
                fail(QStringLiteral("card %1 used row %2 changed from %3 to %4")
                         .arg(i)
                         .arg(r)
                         .arg(was.Score)
                         .arg(line.GetScore()));
            }
            if (!was.Used && line.IsUsed()) {
                ++newScores;
            }
        }
        const std::int32_t bonus = upper >= 63 ? 35 : 0;
        const std::array<std::pair<int, std::int32_t>, 4> sums = {
            std::pair<int, std::int32_t>{RowTable::kUpperSum, upper},
            {RowTable::kUpperBonus, bonus},
            {RowTable::kLowerSum, lower},
            {RowTable::kTotal, upper + bonus + lower}};
        for (const auto &[r, expected] : sums) {
            if (card.GetLine(r).GetScore() != expected) {
                fail(QStringLiteral("card %1 row %2 is %3, its sum %4")
                         .arg(i)
                         .arg(r)
                         .arg(card.GetLine(r).GetScore())
                         .arg(expected));
            }
        }
    }
    if (newScores > 0) {
        Stats_.Scores += newScores;
        ScoresThisTurn += newScores;
        if (ScoresThisTurn > 1) {
            fail(QStringLiteral("%1 scores accepted in one turn").arg(ScoresThisTurn));
        }
        if (!RolledThisTurn) {
            fail(QStringLiteral("a score accepted before the turn's first roll"));
        }
        if (GameOverSeen) {
            fail(QStringLiteral("a score accepted after the game was over"));
        }
    }

    // The grid shows the current player's card.
    if (count > 0) {
        const TScoreCard &card = Win->Game().Card(Win->Game().CurPlayer());
        const TStringGrid *grid = Named<TStringGrid>(QStringLiteral("sgScoreDisplay"));
        const QString name = NameText::Shown(card.GetPlayerName());
        if (Models::CellText(*grid, 0, 0) != name) {
            fail(QStringLiteral("the grid names \"%1\", the turn is \"%2\"")
                     .arg(Models::CellText(*grid, 0, 0), name));
        }
        for (int r = 1; r <= RowTable::kRowCount; ++r) {
            const TLines &line = card.GetLine(r);
            const QString cell = Models::CellText(*grid, 2, r);
            const QString score = QString::number(line.GetScore());
            const bool ok = RowTable::IsScoringRow(r)
                                ? (line.IsUsed() ? cell == score : cell.isEmpty())
                                : (cell == score || cell.isEmpty());
            if (!ok) {
                fail(QStringLiteral("grid row %1 reads \"%2\", the card holds %3 (used %4)")
                         .arg(r)
                         .arg(cell)
                         .arg(score)
                         .arg(line.IsUsed()));
            }
        }
    }

    // Game over: once the last player's card is complete, and only then.
    if (count > 0) {
        const bool lastComplete = Win->Game().Card(count - 1).IsComplete();
        if (Win->Game().GameOver() != lastComplete) {
            fail(QStringLiteral("game over %1 with the last card complete %2")
                     .arg(Win->Game().GameOver())
                     .arg(lastComplete));
        }
    }
    const bool justOver = Win->Game().GameOver() && (!GameOverSeen || newGame);
    const QString overBox = QStringLiteral("Done|Ok, game is over");
    if (Boxes != (justOver ? QStringList{overBox} : QStringList{})) {
        fail(QStringLiteral("message boxes seen: ") + Boxes.join(QStringLiteral("; ")));
    }
    Boxes.clear();
    if (Win->Game().GameOver() && Named<QTimer>(QStringLiteral("Timer1"))->isActive()) {
        fail(QStringLiteral("a pause runs after the game is over"));
    }
    if (justOver) {
        ++Stats_.GamesOver;
    }

    // The roster: whole 36-byte records that parse, and the same names as the list.
    QFile roster(QStringLiteral("PlayRec.inf"));
    if (!roster.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("PlayRec.inf cannot be read"));
    } else {
        const QByteArray bytes = roster.readAll();
        if (bytes.size() % static_cast<qsizetype>(kRecordSize) != 0) {
            fail(QStringLiteral("PlayRec.inf holds %1 bytes").arg(bytes.size()));
        }
        std::set<std::string> stored;
        std::vector<TRecordSeen> records;
        for (qsizetype at = 0; at + static_cast<qsizetype>(kRecordSize) <= bytes.size();
             at += static_cast<qsizetype>(kRecordSize)) {
            const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
            if (raw[0] > 30) {
                fail(QStringLiteral("a record's name is %1 bytes long").arg(raw[0]));
                continue;
            }
            const TPlayerRec rec = DecodePlayerRec(raw);
            const std::string recName = rec.Name();
            stored.insert(recName);
            records.emplace_back(recName, rec.HighScore);
        }
        std::set<std::string> listed;
        for (const std::string &name : Models::ListedNames(*Players)) {
            listed.insert(name.substr(0, 30));
        }
        if (stored != listed) {
            fail(QStringLiteral("the roster holds %1 names, the list %2")
                     .arg(stored.size())
                     .arg(listed.size()));
        }
        // High scores change only at the end of a game: each record takes the total of
        // the first card of its name that beats it. Records are added and removed only
        // in the player dialog.
        if (justOver) {
            std::vector<TRecordSeen> expected = RecordsSeen;
            for (auto &[recName, high] : expected) {
                for (int i = 0; i < count; ++i) {
                    if (Win->Game().Card(i).GetPlayerName() == recName &&
                        Win->Game().Card(i).GetTotal() > high) {
                        high = Win->Game().Card(i).GetTotal();
                        break;
                    }
                }
            }
            if (records != expected) {
                fail(QStringLiteral("the high scores were not raised as the cards say"));
            }
        } else if (!where.startsWith(QStringLiteral("NewGame")) && records != RecordsSeen) {
            fail(QStringLiteral("the roster changed outside the player dialog"));
        }
        RecordsSeen = records;
    }
    if (QFile::exists(QStringLiteral("TempInf.inf"))) {
        fail(QStringLiteral("TempInf.inf left behind"));
    }

    Snapshot();
}

namespace {

// The failure's kind: its text without the numbers, so shrinking keeps to one fault.
QString KindOf(const QString &what) {
    const qsizetype colon = what.indexOf(QStringLiteral(": "));
    QString kind = colon >= 0 ? what.mid(colon + 2) : what;
    kind.remove(QRegularExpression(QStringLiteral("[0-9]+")));
    return kind;
}

std::optional<TFailure> RunStorm(const std::vector<TAction> &storm) {
    TSoakRun run;
    if (!run.Ready()) {
        return TFailure{0, QStringLiteral("the play folder could not be prepared")};
    }
    return run.Play(storm);
}

// Simple delta debugging: drop ever smaller chunks while the same kind of failure stays.
std::vector<TAction> Shrink(std::vector<TAction> storm, const QString &kind, int budgetMs) {
    QElapsedTimer clock;
    clock.start();
    const auto failsAlike = [&kind](const std::optional<TFailure> &f) {
        return f && KindOf(f->What) == kind;
    };
    // A long storm first loses its head: the latest New Game from which the rest still
    // fails alike, found by bisection (the roster it meets may differ, so this is a guess
    // that is kept only when it holds).
    std::vector<std::size_t> starts;
    for (std::size_t i = 1; i < storm.size(); ++i) {
        if (storm[i].Kind == TKind::NewGame) {
            starts.push_back(i);
        }
    }
    std::size_t low = 0;
    std::size_t high = starts.size();
    while (low < high && clock.elapsed() < budgetMs) {
        const std::size_t mid = (low + high) / 2;
        std::vector<TAction> trial(storm.begin() + static_cast<std::ptrdiff_t>(starts[mid]),
                                   storm.end());
        trial.insert(trial.begin(), Act(TKind::Sound)); // sound off, as every storm begins
        if (failsAlike(RunStorm(trial))) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low > 0) {
        std::vector<TAction> trial(storm.begin() + static_cast<std::ptrdiff_t>(starts[low - 1]),
                                   storm.end());
        trial.insert(trial.begin(), Act(TKind::Sound));
        const std::optional<TFailure> f = RunStorm(trial);
        if (failsAlike(f)) {
            trial.resize(f->Action + 1);
            storm = std::move(trial);
        }
    }
    std::size_t chunk = storm.size() / 2;
    while (chunk >= 1 && clock.elapsed() < budgetMs) {
        bool removed = false;
        for (std::size_t at = 0; at < storm.size() && clock.elapsed() < budgetMs;) {
            std::vector<TAction> trial;
            trial.insert(trial.end(), storm.begin(),
                         storm.begin() + static_cast<std::ptrdiff_t>(at));
            const std::size_t end = std::min(storm.size(), at + chunk);
            trial.insert(trial.end(), storm.begin() + static_cast<std::ptrdiff_t>(end),
                         storm.end());
            const std::optional<TFailure> f = RunStorm(trial);
            if (failsAlike(f)) {
                trial.resize(f->Action + 1);
                storm = std::move(trial);
                removed = true;
            } else {
                at += chunk;
            }
        }
        if (!removed) {
            chunk /= 2;
        }
    }
    // Then the player dialog's commands, one at a time.
    for (std::size_t i = 0; i < storm.size() && clock.elapsed() < budgetMs; ++i) {
        for (std::size_t k = 0; k < storm[i].Ops.size() && clock.elapsed() < budgetMs;) {
            std::vector<TAction> trial = storm;
            trial[i].Ops.erase(trial[i].Ops.begin() + static_cast<std::ptrdiff_t>(k));
            const std::optional<TFailure> f = RunStorm(trial);
            if (failsAlike(f) && f->Action + 1 == trial.size()) {
                storm = std::move(trial);
            } else {
                ++k;
            }
        }
    }
    return storm;
}

int EnvInt(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

using TStorm = std::vector<TAction>;
Q_DECLARE_METATYPE(TStorm)

namespace {

TAction NewGameWith(std::vector<TDialogOp> ops, std::uint32_t seed = 1) {
    TAction a = Act(TKind::NewGame, 0, 0, seed);
    a.Ops = std::move(ops);
    return a;
}

// Thirteen turns of the current player, each ended by the tick.
void AddWholeCard(TStorm &storm) {
    for (int row = 0; row < 13; ++row) {
        storm.push_back(Act(TKind::PlayTurn, 0, 0, 1));
    }
}

} // namespace

// The time Qt Test allows one case: a long storm (and shrinking a failure in it) needs
// more than its default five minutes. About 0.5 ms an action in the dev build and 1.2 ms
// under the sanitizers; 10 ms an action leaves room for slow machines. A value the
// runner set itself is kept.
void AllowTheStormItsTime() {
    if (qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        return;
    }
    constexpr qint64 kQtDefaultMs = 5 * 60 * 1000;
    const qint64 needed = qint64(EnvInt("QUINTARO_SOAK_ACTIONS", kDefaultActions)) * 10 +
                          EnvInt("QUINTARO_SOAK_SHRINK_MS", 120000) + kQtDefaultMs;
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(std::max(needed, kQtDefaultMs)));
}

class TestSoak : public QObject {
    Q_OBJECT
public:
    // Made before Qt Test reads its function timeout.
    TestSoak() { AllowTheStormItsTime(); }

private Q_SLOTS:
    void eventStorm();
    void shrunkStorms_data();
    void shrunkStorms();
    void documentedLongSoakCommand();
};

// Short storms kept from shrinking: each one found a fault when a guard of the turn flow
// was taken out, or reaches a corner of the game the random storm seldom does.
void TestSoak::shrunkStorms_data() {
    QTest::addColumn<TStorm>("storm");
    QTest::addColumn<int>("gamesOver");
    QTest::addColumn<bool>("cueErrors");
    const TDialogOp addP0{TDialogKind::Add, 8, 0};
    const TDialogOp pickFirst{TDialogKind::Click, 0, 0};
    const TDialogOp done{TDialogKind::Done};
    const TAction soundOff = Act(TKind::Sound);
    const TAction scoreNoTick = Act(TKind::PlayTurn, 0, 0, 0);

    // The dialog shows the last game's pick again; "Done" starts it anew.
    QTest::newRow("New Game during the pause")
        << TStorm{soundOff,         NewGameWith({addP0, pickFirst, done}),
                  scoreNoTick,      NewGameWith({done}),
                  Act(TKind::Tick), Act(TKind::Roll)}
        << 0 << false;
    QTest::newRow("second score during the pause")
        << TStorm{soundOff, NewGameWith({addP0, pickFirst, done}), scoreNoTick,
                  Act(TKind::PlayTurn, 1, 1, 0), Act(TKind::Tick)}
        << 0 << false;
    QTest::newRow("score before the turn's first roll")
        << TStorm{soundOff,
                  NewGameWith({addP0, pickFirst, done}),
                  Act(TKind::SelectRow, 15),
                  Act(TKind::GridKey, 0, 0),
                  Act(TKind::PlayTurn, 0, 0, 1),
                  Act(TKind::SelectRow, 1),
                  Act(TKind::GridKey, 1, 2)}
        << 0 << false;
    QTest::newRow("nobody picked, then Enter and the browser")
        << TStorm{soundOff,
                  NewGameWith({addP0, pickFirst, done}),
                  scoreNoTick,
                  NewGameWith({{TDialogKind::CloseBox}}),
                  Act(TKind::SelectRow, 15),
                  Act(TKind::GridKey, 0, 0),
                  Act(TKind::Browser, 1),
                  Act(TKind::Tick)}
        << 0 << false;
    QTest::newRow("cues missing while sound is on") << TStorm{NewGameWith({addP0, pickFirst, done}),
                                                              Act(TKind::Roll),
                                                              Act(TKind::Sound),
                                                              Act(TKind::Roll),
                                                              Act(TKind::Sound),
                                                              Act(TKind::SelectRow, 15),
                                                              Act(TKind::GridKey, 0, 0),
                                                              Act(TKind::Tick)}
                                                    << 0 << true;

    // Two names alike in their first 30 characters are one player: the second is not
    // added, and the game has one card of that name, whose total sets the high score.
    TStorm twins{soundOff, NewGameWith({{TDialogKind::Add, 7, 0},
                                        {TDialogKind::Add, 7, 1},
                                        {TDialogKind::Click, 0, 0},
                                        done})};
    for (int turn = 0; turn < 13; ++turn) {
        twins.push_back(Act(TKind::PlayTurn, 2, 0, 1));
    }
    twins.push_back(NewGameWith({done}));
    QTest::newRow("a long name and its like are one player, to the end, then New Game")
        << twins << 1 << false;

    TStorm solo{soundOff, NewGameWith({addP0, {TDialogKind::Add, 3, 0}, pickFirst, done})};
    AddWholeCard(solo);
    solo.push_back(Act(TKind::Roll));
    solo.push_back(Act(TKind::SelectRow, 15));
    solo.push_back(Act(TKind::GridKey, 0, 0));
    solo.push_back(Act(TKind::Browser, 0));
    solo.push_back(NewGameWith({{TDialogKind::Click, 1, 1}, {TDialogKind::Remove}, done}));
    QTest::newRow("after the game is over") << solo << 1 << false;
}

void TestSoak::shrunkStorms() {
    QFETCH(TStorm, storm);
    QFETCH(int, gamesOver);
    QFETCH(bool, cueErrors);
    TSoakRun run;
    QVERIFY2(run.Ready(), qPrintable(run.SetUpFailure()));
    const std::optional<TFailure> failure = run.Play(storm);
    QCOMPARE(run.Stats().GamesOver, gamesOver);
    QCOMPARE(run.Stats().CueErrors > 0, cueErrors);
    if (failure) {
        QFAIL(qPrintable(QStringLiteral("action %1 (%2): %3")
                             .arg(failure->Action)
                             .arg(Describe(storm[failure->Action]))
                             .arg(failure->What)));
    }
}

void TestSoak::eventStorm() {
    const int actions = EnvInt("QUINTARO_SOAK_ACTIONS", kDefaultActions);
    const auto seed =
        static_cast<std::uint32_t>(EnvInt("QUINTARO_SOAK_SEED", static_cast<int>(kDefaultSeed)));
    const std::vector<TAction> storm = MakeStorm(seed, actions);

    std::optional<TFailure> failure;
    TRunStats stats;
    {
        TSoakRun run;
        QVERIFY2(run.Ready(), qPrintable(run.SetUpFailure()));
        failure = run.Play(storm);
        stats = run.Stats();
    }
    // Straight to the output: a long storm's platform warnings use up Qt Test's allowance
    // of messages, which would swallow this line.
    std::printf("seed %u, %d actions: %d games, %d over, %d scores, %d ticks, %d cue errors, "
                "New Game %d times during a pause and %d times after the end\n",
                seed, actions, stats.Games, stats.GamesOver, stats.Scores, stats.Ticks,
                stats.CueErrors, stats.NewGameDuringPause, stats.NewGameAfterOver);
    std::fflush(stdout);
    if (!failure) {
        return;
    }
    std::vector<TAction> prefix(storm.begin(),
                                storm.begin() + static_cast<std::ptrdiff_t>(failure->Action + 1));
    const std::vector<TAction> shortest =
        Shrink(prefix, KindOf(failure->What), EnvInt("QUINTARO_SOAK_SHRINK_MS", 120000));
    QStringList lines;
    for (const TAction &a : shortest) {
        lines << QStringLiteral("  ") + Describe(a);
    }
    // A list that did not shrink within the time allowed is shown by its end.
    constexpr qsizetype kShownLines = 200;
    if (lines.size() > kShownLines) {
        lines = lines.mid(lines.size() - kShownLines);
        lines.prepend(QStringLiteral("  ... (the first %1 left out; QUINTARO_SOAK_SHRINK_MS gives "
                                     "the shrinking more time)")
                          .arg(shortest.size() - kShownLines));
    }
    const std::optional<TFailure> again = RunStorm(shortest);
    QFAIL(qPrintable(QStringLiteral("seed %1, action %2: %3\nshortest list (%4 actions), failing "
                                    "with: %5\n%6")
                         .arg(seed)
                         .arg(failure->Action)
                         .arg(failure->What)
                         .arg(shortest.size())
                         .arg(again ? again->What : QStringLiteral("(no longer fails)"))
                         .arg(lines.join(QLatin1Char('\n')))));
}

// The README's long-soak command, run as it stands from the source folder (data folder
// and program given relative to it), with a modest storm.
void TestSoak::documentedLongSoakCommand() {
    const QDir bin(QCoreApplication::applicationDirPath());
    QDir root = bin;
    QVERIFY(root.cd(QStringLiteral("../../..")));
    const QString relativeBin = root.relativeFilePath(bin.path());
    QVERIFY2(!relativeBin.startsWith(QStringLiteral("..")), qPrintable(relativeBin));
    const QString dataDir = root.relativeFilePath(GameFolder::kDataDir);

    ChildRun::TChild soak;
    soak.WorkingDirectory = root.path();
    soak.Program = relativeBin + QStringLiteral("/tst_soak");
    soak.Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    soak.Env.insert(QStringLiteral("QUINTARO_DATA_DIR"), dataDir);
    soak.Env.insert(QStringLiteral("QUINTARO_SOAK_ACTIONS"), QStringLiteral("300"));
    soak.Env.remove(QStringLiteral("QTEST_FUNCTION_TIMEOUT"));
    soak.Arguments = QStringList{QStringLiteral("eventStorm")};
    soak.MergeErrors = true;
    const ChildRun::TResult result = ChildRun::Run(soak);
    const QString output = result.Text();
    QVERIFY2(result.Started, qPrintable(output));
    QVERIFY2(result.NormalExit && result.ExitCode == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral(", 300 actions:")), qPrintable(output));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
