// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Controls.h"
#include "Die.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "Random.h"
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
#include <functional>

// A game played through the real controls, as a player plays it, so that the windows
// can be looked at mid-game and at its end.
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
    if (TDie *named = win.findChild<TDie *>(QStringLiteral("Dice%1").arg(i))) {
        return named;
    }
    QList<TDie *> dice = win.findChildren<TDie *>();
    std::sort(dice.begin(), dice.end(), [](TDie *a, TDie *b) { return a->y() < b->y(); });
    return i >= 1 && i <= dice.size() ? dice[i - 1] : nullptr;
}

inline TStringGrid *Grid(const QWidget &win) {
    return win.findChild<TStringGrid *>();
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
    const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, at);
}

// File, New Game: the names are added in the player dialog and all picked; `listed`
// sees the dialog once the names stand in its list with the first one selected. Sound
// is turned off for the game.
inline void NewGame(TfrmNuboMain &win, const QStringList &names,
                    const std::function<void(QWidget &)> &listed = {}) {
    OnNextModal(&win, [names, listed](QWidget &dialog) {
        auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("edtNameEntry"));
        auto *add = dialog.findChild<QPushButton *>(QStringLiteral("btnAddToList"));
        auto *list = dialog.findChild<QListView *>();
        auto *done = dialog.findChild<QPushButton *>(QStringLiteral("btnDone"));
        QVERIFY(entry && add && list && done);
        for (const QString &name : names) {
            entry->setText(name);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        QCOMPARE(list->model()->rowCount(), names.size());
        ClickItem(*list, 0, Qt::NoModifier);
        if (listed) {
            listed(dialog);
        }
        for (int i = 1; i < list->model()->rowCount(); ++i) {
            ClickItem(*list, i, Qt::ControlModifier);
        }
        QTest::mouseClick(done, Qt::LeftButton);
    });
    QAction *newGame = NewGameAction(win);
    QVERIFY(newGame);
    newGame->trigger();
    QCOMPARE(win.TurnState().CardCount(), names.size());
    Random::Seed(3);
    if (QAction *soundOff =
            Action(win, QStringLiteral("miToggleSound"), QStringLiteral("Turn Off"));
        soundOff && soundOff->text() == QLatin1String("Turn Off")) {
        soundOff->trigger();
    }
}

inline void SelectRow(TfrmNuboMain &win, int row) {
    TStringGrid *grid = Grid(win);
    QVERIFY(grid);
    const QModelIndex cell = grid->model()->index(row, 2);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(cell).center());
}

// The current player scores `row` with whatever the dice show; the pause is cut short
// unless the score ends the game.
inline void Score(TfrmNuboMain &win, int row) {
    SelectRow(win, row);
    QTest::keyClick(Grid(win), Qt::Key_Return);
    QTimer *pause = TurnTimer(win);
    QVERIFY(pause);
    if (pause->isActive()) {
        QMetaObject::invokeMethod(pause, "timeout", Qt::DirectConnection);
    }
}

inline void Roll(TfrmNuboMain &win) {
    QPushButton *roll = RollButton(win);
    QVERIFY(roll);
    QTest::mouseClick(roll, Qt::LeftButton);
}

} // namespace GameScene
