// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Controls.h"
#include "Die.h"
#include "DieView.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "Random.h"
#include "RowTable.h"
#include "StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// The one driver of a game in the tests: played through the real controls, as a player
// plays it (the menu, the player dialog, the Roll button, the dice, the grid with the
// mouse and Enter), with the turn timer's tick delivered at once instead of after two
// seconds.
namespace GameScene {

// The window's controls, found the one way the tests find them (Controls::Find).
template <typename T>
T *Named(const QWidget &win, const QString &name, const std::function<bool(T *)> &fits = {}) {
    return Controls::Find<T>(win, name, fits);
}

// A menu command by its name, else by its caption.
inline QAction *Action(const QWidget &win, const QString &name, const QString &caption) {
    return Named<QAction>(win, name, [caption](QAction *a) { return a->text() == caption; });
}

inline QAction *NewGameAction(const QWidget &win) {
    return Action(win, QStringLiteral("NewGame1"), QStringLiteral("&New Game"));
}
inline QAction *AboutAction(const QWidget &win) {
    return Action(win, QStringLiteral("miHelpAbout"), QStringLiteral("&About..."));
}
inline QAction *ScoresAction(const QWidget &win) {
    return Action(win, QStringLiteral("miScoresDisplay"), QStringLiteral("Display"));
}

// The Roll button: the window's one push button that is not a die.
inline QPushButton *RollButton(const QWidget &win) {
    return Named<QPushButton>(win, QStringLiteral("btnRoll"),
                              [](QPushButton *b) { return qobject_cast<TDie *>(b) == nullptr; });
}

// Die 1 to 5, top to bottom.
inline TDie *Die(const QWidget &win, int i) {
    if (TDie *named = Controls::Find<TDie>(win, QStringLiteral("Dice%1").arg(i))) {
        return named;
    }
    QList<TDie *> dice = win.findChildren<TDie *>();
    std::sort(dice.begin(), dice.end(), [](TDie *a, TDie *b) { return a->y() < b->y(); });
    return i >= 1 && i <= dice.size() ? dice[i - 1] : nullptr;
}

// The score grid, once it is made.
inline TStringGrid *Grid(const QWidget &win) {
    return Controls::Find<TStringGrid>(win, QStringLiteral("sgScoreDisplay"));
}

// The player browser's up or down arrow.
inline QToolButton *Arrow(const QWidget &win, Qt::ArrowType arrow) {
    return Named<QToolButton>(
        win, arrow == Qt::UpArrow ? QStringLiteral("sbRollUp") : QStringLiteral("sbRollDown"),
        [arrow](QToolButton *b) { return b->arrowType() == arrow; });
}

// The two-second pause between turns.
inline QTimer *TurnTimer(const QWidget &win) {
    return Named<QTimer>(win, QStringLiteral("Timer1"),
                         [](QTimer *t) { return t->interval() == 2000; });
}

// Runs `act` on the next modal window once it is up (with its widgets built and laid
// out), from inside its own event loop.
inline void OnNextModal(QObject *context, std::function<void(QWidget &)> act) {
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, context, [poll, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        const QPointer<QWidget> shown(modal);
        act(*modal);
        // A check that failed inside leaves the window open: close it, so that the
        // case ends with that failure instead of waiting for ever.
        if (QTest::currentTestFailed() && shown && shown->isVisible()) {
            shown->close();
        }
    });
    poll->start();
}

// Clicks a list item, with Ctrl to add it to the selection.
inline void ClickItem(QListView &list, int row, Qt::KeyboardModifiers modifiers) {
    const QModelIndex item = list.model()->index(row, 0);
    list.scrollTo(item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(item).center());
}

// The player dialog's controls.
inline QLineEdit *NameEntry(const QWidget &dialog) {
    return Controls::Find<QLineEdit>(dialog, QStringLiteral("edtNameEntry"));
}
inline QListView *PlayerList(const QWidget &dialog) {
    return Controls::Find<QListView>(dialog, QStringLiteral("lstCurrentPlayers"));
}
inline QPushButton *DialogButton(const QWidget &dialog, const QString &name) {
    return Controls::Find<QPushButton>(dialog, name);
}

// How File, New Game is answered.
struct TPick {
    // Added in the player dialog (those not listed yet) and picked, in list order; none
    // picks nobody.
    QStringList Names;
    // The dice are seeded with it once the dialog is done: Done seeds from the clock,
    // and the tests want the same rolls every run.
    std::uint32_t Seed = 3;
    // Sound is turned off for the game.
    bool SoundOff = true;
    // Sees the dialog once the names stand in its list with the first one selected.
    std::function<void(QWidget &)> Listed;
};

// File, New Game, answered in the player dialog through its real controls.
inline void NewGame(TfrmNuboMain &win, const TPick &pick) {
    auto answered = std::make_shared<bool>(false);
    OnNextModal(&win, [pick, answered](QWidget &dialog) {
        QLineEdit *entry = NameEntry(dialog);
        QPushButton *add = DialogButton(dialog, QStringLiteral("btnAddToList"));
        QListView *list = PlayerList(dialog);
        QPushButton *done = DialogButton(dialog, QStringLiteral("btnDone"));
        QVERIFY(entry && add && list && done);
        const auto listed = [list] {
            QStringList names;
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                names << list->model()->index(i, 0).data().toString();
            }
            return names;
        };
        const QStringList before = listed();
        qsizetype added = 0;
        for (const QString &name : pick.Names) {
            added += before.contains(name) ? 0 : 1;
            entry->setText(name);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        QCOMPARE(list->model()->rowCount(), before.size() + added);
        list->clearSelection();
        bool first = true;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            if (pick.Names.contains(list->model()->index(i, 0).data().toString())) {
                ClickItem(*list, i, first ? Qt::NoModifier : Qt::ControlModifier);
                if (first && pick.Listed) {
                    pick.Listed(dialog);
                }
                first = false;
            }
        }
        QCOMPARE(list->selectionModel()->selectedRows().size(), pick.Names.size());
        *answered = true;
        QTest::mouseClick(done, Qt::LeftButton);
    });
    QAction *newGame = NewGameAction(win);
    QVERIFY(newGame);
    newGame->trigger();
    QVERIFY(*answered);
    QCOMPARE(win.Game().CardCount(), pick.Names.size());
    Random::Seed(pick.Seed);
    if (QAction *soundOff =
            Action(win, QStringLiteral("miToggleSound"), QStringLiteral("Turn Off"));
        pick.SoundOff && soundOff && soundOff->text() == QLatin1String("Turn Off")) {
        soundOff->trigger();
    }
}

inline void NewGame(TfrmNuboMain &win, const QStringList &names,
                    const std::function<void(QWidget &)> &listed = {}) {
    TPick pick;
    pick.Names = names;
    pick.Listed = listed;
    NewGame(win, pick);
}

inline void SelectRow(TfrmNuboMain &win, int row) {
    TStringGrid *grid = Grid(win);
    QVERIFY(grid);
    const QModelIndex cell = grid->model()->index(row, 2);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(cell).center());
}

// A key pressed in the score grid, Enter unless told.
inline void PressEnter(TfrmNuboMain &win, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       Qt::Key key = Qt::Key_Return) {
    TStringGrid *grid = Grid(win);
    QVERIFY(grid);
    QTest::keyClick(grid, key, modifiers);
}

// The tick that ends the pause between turns, delivered at once; the pause must be on.
inline void EndPause(TfrmNuboMain &win) {
    QTimer *pause = TurnTimer(win);
    QVERIFY(pause);
    QVERIFY(pause->isActive());
    QVERIFY(QMetaObject::invokeMethod(pause, "timeout", Qt::DirectConnection));
}

// The current player scores `row` with whatever the dice show; the pause is cut short
// unless the score ends the game.
inline void Score(TfrmNuboMain &win, int row) {
    SelectRow(win, row);
    PressEnter(win);
    QTimer *pause = TurnTimer(win);
    QVERIFY(pause);
    if (pause->isActive()) {
        EndPause(win);
    }
}

inline void Roll(TfrmNuboMain &win) {
    QPushButton *roll = RollButton(win);
    QVERIFY(roll);
    QTest::mouseClick(roll, Qt::LeftButton);
}

// One whole turn: roll once, score `row`, end the pause.
inline void PlayTurn(TfrmNuboMain &win, int row) {
    Roll(win);
    SelectRow(win, row);
    PressEnter(win);
    EndPause(win);
}

// The first free scoring row of the current player's card, in card order; -1 when none.
inline int FirstFreeRow(const TfrmNuboMain &win) {
    const TScoreCard &card = win.Game().Card(win.Game().CurPlayer());
    for (const int row : RowTable::kScoringRows) {
        if (!card.GetLine(row).IsUsed()) {
            return row;
        }
    }
    return -1;
}

// How many scoring rows of the current player's card are free.
inline int FreeRowCount(const TfrmNuboMain &win) {
    const TScoreCard &card = win.Game().Card(win.Game().CurPlayer());
    return static_cast<int>(
        std::count_if(RowTable::kScoringRows.begin(), RowTable::kScoringRows.end(),
                      [&card](int row) { return !card.GetLine(row).IsUsed(); }));
}

// What PlayToEnd does at each score, once the dice are rolled: `score` chooses the row and
// scores it (and ends the pause after it); `last` says that this score ends the game. A
// hook may look at the window first, or wrap the score to see the end-of-game box it
// brings up; it calls score once.
using TAtScore = std::function<void(bool last, const std::function<void()> &score)>;

// Plays the game that is set up on to its end: each player in turn rolls once (unless
// the turn has rolled already) and scores the first free row of their card, in card
// order, through the controls.
inline void PlayToEnd(TfrmNuboMain &win, const TAtScore &atScore = {}) {
    const int most = win.Game().CardCount() * static_cast<int>(RowTable::kScoringRows.size());
    for (int turn = 0; !win.Game().GameOver(); ++turn) {
        QVERIFY2(turn < most, "the game goes on after every row is scored");
        const int row = FirstFreeRow(win);
        QVERIFY(row >= 0);
        const bool last =
            win.Game().CurPlayer() + 1 == win.Game().CardCount() && FreeRowCount(win) == 1;
        if (!win.Game().RolledThisTurn()) {
            Roll(win);
        }
        const auto score = [&win, row] { Score(win, row); };
        if (atScore) {
            atScore(last, score);
        } else {
            score();
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(win.Game().GameOver(), last);
    }
}

// ---- Every window looked at in turn (for tests that judge each window as shown) ------

// The names under which each window is looked at.
inline namespace Windows {
inline const QString kMainWindow = QStringLiteral("main window");
inline const QString kPlayerDialog = QStringLiteral("player dialog");
inline const QString kScoreTable = QStringLiteral("high-score table");
inline const QString kAboutDialog = QStringLiteral("About");
inline const QString kGameOverBox = QStringLiteral("end-of-game box");
inline const QString kErrorBox = QStringLiteral("error box");
} // namespace Windows

// Looks at a window shown under a name.
using TLook = std::function<void(const QString &name, QWidget &shown)>;

// Lets `look` see the next modal window, then closes it (a message box with its first
// button); `seen` says it came.
inline void LookAtNextModal(QObject *context, const QString &name, bool *seen, TLook look) {
    OnNextModal(context, [name, seen, look](QWidget &modal) {
        look(name, modal);
        *seen = true;
        if (auto *box = qobject_cast<QMessageBox *>(&modal)) {
            box->buttons().front()->click();
        } else {
            modal.close();
        }
    });
}

// Opens each menu command's dialog in turn and lets `look` see it.
inline void LookAtDialogs(QObject *context, const QList<std::pair<QAction *, QString>> &dialogs,
                          const TLook &look) {
    for (const auto &[action, name] : dialogs) {
        bool seen = false;
        LookAtNextModal(context, name, &seen, look);
        QVERIFY2(action, qPrintable(QStringLiteral("no menu command for the ") + name));
        action->trigger();
        QVERIFY2(seen, qPrintable(name));
    }
}

// The application's error box, shown for real, for `look` to see.
inline void LookAtErrorBox(QObject *context, const TLook &look) {
    ErrorBox::SetHook({});
    bool seen = false;
    LookAtNextModal(context, kErrorBox, &seen, look);
    ErrorBox::Show(QStringLiteral("File not found"));
    QVERIFY(seen);
}

} // namespace GameScene
