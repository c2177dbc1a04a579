// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "Die.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "Random.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// A game played through the real controls, as a player plays it, so that the windows
// can be looked at mid-game and at its end.
namespace GameScene {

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
        act(*modal);
    });
    poll->start();
}

// Clicks a list item, with Ctrl to add it to the selection.
inline void ClickItem(QListWidget &list, int row, Qt::KeyboardModifiers modifiers) {
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, at);
}

// File, New Game: the names are added in the player dialog and all picked; `listed`
// sees the dialog once the names stand in its list with the first one selected.
inline void NewGame(TfrmNuboMain &win, const QStringList &names,
                    const std::function<void(QWidget &)> &listed = {}) {
    OnNextModal(&win, [names, listed](QWidget &dialog) {
        auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("edtNameEntry"));
        auto *add = dialog.findChild<QPushButton *>(QStringLiteral("btnAddToList"));
        auto *list = dialog.findChild<QListWidget *>();
        auto *done = dialog.findChild<QPushButton *>(QStringLiteral("btnDone"));
        QVERIFY(entry && add && list && done);
        for (const QString &name : names) {
            entry->setText(name);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        QCOMPARE(list->count(), names.size());
        ClickItem(*list, 0, Qt::NoModifier);
        if (listed) {
            listed(dialog);
        }
        for (int i = 1; i < list->count(); ++i) {
            ClickItem(*list, i, Qt::ControlModifier);
        }
        QTest::mouseClick(done, Qt::LeftButton);
    });
    win.NewGameAction()->trigger();
    QCOMPARE(win.CardCount(), names.size());
    Random::Seed(3);
    if (win.SoundOn()) {
        win.Sound()->ToggleAction()->trigger();
    }
}

inline void SelectRow(TfrmNuboMain &win, int row) {
    TStringGrid *grid = win.ScoreGrid();
    const QModelIndex cell = grid->model()->index(row, 2);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(cell).center());
}

// The current player scores `row` with whatever the dice show; the pause is cut short
// unless the score ends the game.
inline void Score(TfrmNuboMain &win, int row) {
    SelectRow(win, row);
    QTest::keyClick(win.ScoreGrid(), Qt::Key_Return);
    if (win.IsPauseRunning()) {
        QMetaObject::invokeMethod(win.TurnTimer(), "timeout", Qt::DirectConnection);
    }
}

inline void Roll(TfrmNuboMain &win) {
    QTest::mouseClick(win.RollButton(), Qt::LeftButton);
}

} // namespace GameScene
