// Quintaro - a dice game. MIT licence, see LICENSE.
// Play without a mouse and without sight: every key goes to the control that has the
// focus (or to the open menu), as the desktop would send it, and what a screen reader
// hears is read through the accessibility interfaces Qt gives it.
#include "About.h"
#include "ControlTable.h"
#include "Die.h"
#include "ErrorBox.h"
#include "GameFolder.h"
#include "GameScene.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "Random.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <vector>

namespace {

using GameFolder::kScoringRows;

// Where the desktop sends a key: an open menu first, else the focused control, else the
// active window itself (before a game nothing in the main window takes the focus).
QWidget *KeyTarget() {
    if (QWidget *popup = QApplication::activePopupWidget()) {
        return popup;
    }
    if (QWidget *focus = QApplication::focusWidget()) {
        return focus;
    }
    return QApplication::activeWindow();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *target = KeyTarget();
    QVERIFY2(target, "no control has the keyboard focus");
    QTest::keyClick(target, key, modifiers);
}

// The window gets the keyboard: the application has taken the activation, not only the
// platform window.
bool BecomesActive(QWidget *window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QString Name(QObject *object) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

QString Description(QObject *object) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Description) : QStringLiteral("(no interface)");
}

} // namespace

class TestKeyboard : public QObject, private GameFolder::TGame {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlNamesAndDescriptions_data();
    void controlNamesAndDescriptions();
    void everyControlIsNamed();
    void dieTellsFaceAndColumn();
    void gridCellsReadable();
    void messageBoxesReadOut_data();
    void messageBoxesReadOut();
    void menuByKeyboard_data();
    void menuByKeyboard();
    void keyboardOnlyGame();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void gridKeysChooseRows_data();
    void gridKeysChooseRows();
    void turnStartsOnTheRollButton_data();
    void turnStartsOnTheRollButton();

private:
    void MakeWindow();
    // New Game from the menu with the players added and picked by mouse-free calls; for
    // the tests that are about what is on show rather than how it got there.
    void StartGame(const QStringList &names);
    QWidget *Control(const QString &name) const;
};

void TestKeyboard::init() {
    Prepare();
}

void TestKeyboard::cleanup() {
    TearDown();
}

void TestKeyboard::MakeWindow() {
    SET_UP(SetUp(GameFolder::TDialogs::All, GameFolder::kCueFiles));
    Win->show();
    QVERIFY(BecomesActive(Win.get()));
    // Sound off: no cue files here, and the tests are about keys, not sounds.
    Named<QAction>(QStringLiteral("miToggleSound"))->trigger();
}

void TestKeyboard::StartGame(const QStringList &names) {
    GameScene::TPick pick;
    pick.Names = names;
    pick.SoundOff = false; // off already
    GameScene::NewGame(*Win, pick);
    QVERIFY(Win->TurnState().GameActive);
    // The desktop gives the main window the keyboard again once the dialog is gone.
    Win->activateWindow();
    QVERIFY(BecomesActive(Win.get()));
}

QWidget *TestKeyboard::Control(const QString &name) const {
    if (auto *control = Controls::Find<QWidget>(*Win, name)) {
        return control;
    }
    // The player dialog builds its controls when it is first shown.
    Players->show();
    return Controls::Find<QWidget>(*Players, name);
}

// ---- What a screen reader hears -------------------------------------------------

void TestKeyboard::controlNamesAndDescriptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The main window's controls say their caption where they show one; the player
    // dialog's hints are the descriptions.
    for (const ControlTable::TControl &c : ControlTable::All()) {
        if (c.Spoken) {
            QTest::newRow(c.Name) << QString::fromLatin1(c.Name) << QString::fromUtf8(c.Spoken)
                                  << QString::fromUtf8(c.Description);
        }
    }
}

void TestKeyboard::controlNamesAndDescriptions() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    SET_UP(MakeWindow());
    // The grid is made at its first need; writing its labels is one.
    Win->ShowRowLabels();
    QWidget *widget = Control(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(Name(widget), name);
    QCOMPARE(Description(widget), description);
}

// Whatever can take the focus, in every window, has a name and a description.
void TestKeyboard::everyControlIsNamed() {
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann")});
    // The dialogs build their controls when they are first shown.
    for (QWidget *dialog :
         {static_cast<QWidget *>(About.get()), static_cast<QWidget *>(Scores.get())}) {
        dialog->show();
        dialog->hide();
    }
    const std::vector<QWidget *> windows = {Win.get(), Players.get(), About.get(), Scores.get()};
    QStringList unnamed;
    int checked = 0;
    for (QWidget *window : windows) {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->focusPolicy() == Qt::NoFocus || qobject_cast<QMenu *>(widget) ||
                qobject_cast<QMenuBar *>(widget) || widget->focusProxy()) {
                continue;
            }
            // The scroll bars and viewports of lists and grids belong to them.
            if (widget->parentWidget() && widget->parentWidget()->inherits("QAbstractScrollArea")) {
                continue;
            }
            ++checked;
            if (Name(widget).isEmpty() || Description(widget).isEmpty()) {
                unnamed << QStringLiteral("%1 %2 (%3 / %4)")
                               .arg(QLatin1String(widget->metaObject()->className()),
                                    widget->objectName(), Name(widget), Description(widget));
            }
        }
    }
    // The main window's 11, the player dialog's 6, About's button and the score table.
    QVERIFY(checked >= 19);
    QCOMPARE(unnamed, QStringList());
}

void TestKeyboard::dieTellsFaceAndColumn() {
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann")});
    TDie *die = Die(2);
    QVERIFY(QAccessible::queryAccessibleInterface(die)->state().invisible);

    Named<QPushButton>(QStringLiteral("btnRoll"))->setFocus();
    Press(Qt::Key_Space);
    const QString face = QString::number(die->GetValue());
    QCOMPARE(Name(die), face + QStringLiteral(", Rolled"));
    QVERIFY(!QAccessible::queryAccessibleInterface(die)->state().invisible);

    die->setFocus();
    Press(Qt::Key_Space);
    QCOMPARE(die->GetState(), dsSaved);
    QCOMPARE(Name(die), face + QStringLiteral(", Saved"));
    Press(Qt::Key_Space);
    QCOMPARE(Name(die), face + QStringLiteral(", Rolled"));
    Press(Qt::Key_Space);

    // The turn change brings it back (Unsave) and hides it.
    Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                      Qt::DirectConnection));
    QCOMPARE(die->GetState(), dsHidden);
    QCOMPARE(Name(die), face + QStringLiteral(", Rolled"));
    QVERIFY(QAccessible::queryAccessibleInterface(die)->state().invisible);
}

// Every cell a player sees, the name cell and the Actual column included, reads as text.
void TestKeyboard::gridCellsReadable() {
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann")});
    Named<QPushButton>(QStringLiteral("btnRoll"))->click();
    Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->SetCurrentCell(2, RowTable::kChance);
    QTest::keyClick(Named<TStringGrid>(QStringLiteral("sgScoreDisplay")), Qt::Key_Return);
    const QString chance =
        QString::number(Win->TurnState().Card(0).GetLine(RowTable::kChance).GetScore());

    QAccessibleInterface *grid =
        QAccessible::queryAccessibleInterface(Named<TStringGrid>(QStringLiteral("sgScoreDisplay")));
    QVERIFY(grid);
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface *table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 18);
    QCOMPARE(table->columnCount(), 3);
    const auto cell = [table](int row, int col) {
        QAccessibleInterface *c = table->cellAt(row, col);
        return c ? c->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    QCOMPARE(cell(0, 0), QStringLiteral("Ann"));
    QCOMPARE(cell(0, 1), QStringLiteral("Max."));
    // The Actual column, where the cursor always is, names its row and maximum and
    // says "free" where nothing shows: a reader never says "blank" in it.
    QCOMPARE(cell(0, 2), QStringLiteral("Actual, Ann, total ") + chance);
    QCOMPARE(cell(RowTable::kChance, 0), QStringLiteral("Chance"));
    QCOMPARE(cell(RowTable::kChance, 1), QStringLiteral("30"));
    QCOMPARE(cell(RowTable::kChance, 2), QStringLiteral("Chance, ") + chance);
    QCOMPARE(cell(4, 2), QStringLiteral("Fours, max 20, free"));
    QCOMPARE(cell(RowTable::kTotal, 2), QStringLiteral("TOTAL, ") + chance);
    QCOMPARE(cell(RowTable::kUpperBonus, 2), QStringLiteral("BONUS, 0"));
    // Columns and rows are named by their headings, not numbered.
    const auto headerName = [grid](int index, QAccessible::Role role) {
        for (int i = 0; i < grid->childCount(); ++i) {
            QAccessibleInterface *child = grid->child(i);
            if (child && child->role() == role && index-- == 0) {
                return child->text(QAccessible::Name);
            }
        }
        return QStringLiteral("(none)");
    };
    QCOMPARE(headerName(0, QAccessible::ColumnHeader), QStringLiteral("Player, Ann"));
    QCOMPARE(headerName(1, QAccessible::ColumnHeader), QStringLiteral("Max."));
    QCOMPARE(headerName(2, QAccessible::ColumnHeader), QStringLiteral("Actual"));
    QCOMPARE(headerName(0, QAccessible::RowHeader), QStringLiteral("Ann"));
    QCOMPARE(headerName(4, QAccessible::RowHeader), QStringLiteral("Fours"));
    QCOMPARE(headerName(RowTable::kTotal, QAccessible::RowHeader), QStringLiteral("TOTAL"));
    // The selected row is the one the cursor is on: row 0 after a score.
    QAccessibleInterface *header = table->cellAt(0, 2);
    QVERIFY(header->state().selected);
}

void TestKeyboard::messageBoxesReadOut_data() {
    QTest::addColumn<bool>("gameOver");
    QTest::newRow("Ok, game is over") << true;
    QTest::newRow("error box") << false;
}

void TestKeyboard::messageBoxesReadOut() {
    QFETCH(bool, gameOver);
    QString name;
    QString description;
    QStringList texts;
    const auto answer = [this, &name, &description, &texts] {
        QTimer::singleShot(0, this, [&name, &description, &texts] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
            name = iface->text(QAccessible::Name);
            description = iface->text(QAccessible::Description);
            for (int i = 0; i < iface->childCount(); ++i) {
                if (iface->child(i)->role() == QAccessible::StaticText) {
                    texts << iface->child(i)->text(QAccessible::Name);
                }
            }
            // The button the keyboard is on answers it.
            QVERIFY(BecomesActive(box));
            Press(Qt::Key_Space);
        });
    };
    if (gameOver) {
        SET_UP(MakeWindow());
        StartGame({QStringLiteral("Ann")});
        for (const int row : kScoringRows) {
            Named<QPushButton>(QStringLiteral("btnRoll"))->click();
            Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->SetCurrentCell(2, row);
            if (row == kScoringRows.back()) {
                answer();
            }
            QTest::keyClick(Named<TStringGrid>(QStringLiteral("sgScoreDisplay")), Qt::Key_Return);
            if (row != kScoringRows.back()) {
                QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")),
                                                  "timeout", Qt::DirectConnection));
            }
        }
        QVERIFY(Win->TurnState().GameOver);
        QCOMPARE(name, QStringLiteral("Done"));
        // A reader reads the box's text from its label, and a description besides:
        // one that repeated the text would be heard twice.
        QVERIFY2(texts.contains(QStringLiteral("Ok, game is over")), qPrintable(texts.join('|')));
        QCOMPARE(description, QString());
    } else {
        ErrorBox::SetHook({});
        answer();
        ErrorBox::Show(QStringLiteral("File not found"));
        QCOMPARE(name, ErrorBox::ApplicationTitle());
        QCOMPARE(description, QStringLiteral("File not found."));
    }
}

// ---- The keyboard ---------------------------------------------------------------

void TestKeyboard::menuByKeyboard_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");
    const int alt = int(Qt::AltModifier);
    QTest::newRow("F10, Return: New Game") << QList<int>{Qt::Key_F10, Qt::Key_Return} << "Players";
    QTest::newRow("F10, N: New Game") << QList<int>{Qt::Key_F10, Qt::Key_N} << "Players";
    QTest::newRow("F10, Right, Return: Sound")
        << QList<int>{Qt::Key_F10, Qt::Key_Right, Qt::Key_Return} << "Turn On";
    QTest::newRow("F10, Right, Right, Return: Scores")
        << QList<int>{Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return} << "Player Scores";
    QTest::newRow("Alt+H, A: About") << QList<int>{alt | Qt::Key_H, Qt::Key_A} << "About Quintaro";
    QTest::newRow("F10, Left, Return: About")
        << QList<int>{Qt::Key_F10, Qt::Key_Left, Qt::Key_Return} << "About Quintaro";
}

// expected is the caption of the window the keys open, or the Sound item's new caption.
void TestKeyboard::menuByKeyboard() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);
    SET_UP(MakeWindow());
    Named<QAction>(QStringLiteral("miToggleSound"))
        ->trigger(); // sound on again: the row may turn it off
    QString opened;
    QTimer::singleShot(0, this, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            modal->close();
        }
    });
    for (int key : keys) {
        Press(static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask),
              static_cast<Qt::KeyboardModifiers>(key & Qt::KeyboardModifierMask));
    }
    if (opened.isEmpty()) {
        opened = Named<QAction>(QStringLiteral("miToggleSound"))->text();
    }
    QCOMPARE(opened, expected);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

// One player, thirteen turns, the dialog and the closing box, all by keys sent to the
// focused control. Only the turn timer's tick is delivered directly.
void TestKeyboard::keyboardOnlyGame() {
    SET_UP(MakeWindow());
    QCOMPARE(QApplication::focusWidget() == nullptr ||
                 QApplication::focusWidget()->window() == Win.get(),
             true);

    bool picked = false;
    QTimer::singleShot(0, this, [this, &picked] {
        QVERIFY(BecomesActive(Players.get()));
        auto *entry = GameScene::NameEntry(*Players);
        auto *add = GameScene::DialogButton(*Players, QStringLiteral("btnAddToList"));
        auto *list = GameScene::PlayerList(*Players);
        auto *done = GameScene::DialogButton(*Players, QStringLiteral("btnDone"));
        QCOMPARE(QApplication::focusWidget(), done);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), entry);
        QTest::keyClicks(KeyTarget(), QStringLiteral("Kay"));
        Press(Qt::Key_Tab); // Clear All
        Press(Qt::Key_Tab); // Clear Selected
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), add);
        Press(Qt::Key_Space);
        QCOMPARE(list->model()->rowCount(), 1);
        Press(Qt::Key_Tab); // Done
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        Press(Qt::Key_Space);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), done);
        picked = true;
        Press(Qt::Key_Space);
    });
    Press(Qt::Key_F10);
    Press(Qt::Key_N);
    QVERIFY(picked);
    QVERIFY(Win->TurnState().GameActive);
    Random::Seed(9);

    // Tab order: the Roll button first, then the grid. The desktop hands the keyboard
    // back to the main window when the dialog is gone.
    Win->activateWindow();
    QVERIFY(BecomesActive(Win.get()));
    // Tab reaches the Roll button, wherever the window left the focus.
    for (int i = 0;
         i < 12 && QApplication::focusWidget() != Named<QPushButton>(QStringLiteral("btnRoll"));
         ++i) {
        Press(Qt::Key_Tab);
    }

    QString boxText;
    for (std::size_t turn = 0; turn < kScoringRows.size(); ++turn) {
        QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(QStringLiteral("btnRoll")));
        Press(Qt::Key_Space);
        QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("PickUp"));
        // Back from the Roll button to the last die, saved and brought back by Space.
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Die(5));
        Press(Qt::Key_Space);
        QCOMPARE(Die(5)->GetState(), dsSaved);
        Press(Qt::Key_Space);
        QCOMPARE(Die(5)->GetState(), dsRolled);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(QStringLiteral("btnRoll")));
        Press(Qt::Key_Space); // PickUp
        Press(Qt::Key_Space); // Roll 2
        QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("PickUp"));

        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Named<TStringGrid>(QStringLiteral("sgScoreDisplay")));
        const int row = kScoringRows[turn];
        Press(Qt::Key_Home);
        for (int r = 0; r < row; ++r) {
            Press(Qt::Key_Down);
        }
        QCOMPARE(Win->TurnState().SelRow, row);
        if (turn + 1 == kScoringRows.size()) {
            QTimer::singleShot(0, this, [&boxText] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                boxText = box->windowTitle() + QLatin1Char('|') + box->text();
                QVERIFY(BecomesActive(box));
                Press(Qt::Key_Space);
            });
        }
        Press(Qt::Key_Return);
        QVERIFY(Win->TurnState().Card(0).GetLine(row).IsUsed());
        if (turn + 1 < kScoringRows.size()) {
            QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                              Qt::DirectConnection));
            // The next turn starts on the Roll button.
            QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(QStringLiteral("btnRoll")));
        }
    }
    QVERIFY(Win->TurnState().GameOver);
    QVERIFY(Win->TurnState().Card(0).IsComplete());
    QCOMPARE(boxText, QStringLiteral("Done|Ok, game is over"));
    QCOMPARE(Errors, QStringList());
}

void TestKeyboard::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("key");
    QTest::newRow("Roll button, Enter")
        << "btnRoll" << Qt::KeyboardModifiers() << int(Qt::Key_Return);
    QTest::newRow("Roll button, keypad Enter")
        << "btnRoll" << Qt::KeyboardModifiers(Qt::KeypadModifier) << int(Qt::Key_Enter);
    QTest::newRow("next player, Enter")
        << "sbRollDown" << Qt::KeyboardModifiers() << int(Qt::Key_Return);
    QTest::newRow("previous player, keypad Enter")
        << "sbRollUp" << Qt::KeyboardModifiers(Qt::KeypadModifier) << int(Qt::Key_Enter);
}

// Enter and the keypad's Enter press the focused button of the main window, as Space does.
void TestKeyboard::enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, key);
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto *control = Named<QAbstractButton>(button);
    QSignalSpy clicks(control, &QAbstractButton::clicked);
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    Press(Qt::Key(key), modifiers);
    QCOMPARE(clicks.count(), 1);
    if (button == QLatin1String("btnRoll")) {
        QCOMPARE(control->text(), QStringLiteral("PickUp"));
        QVERIFY(Die(1)->IsRolled());
    }
}

void TestKeyboard::gridKeysChooseRows_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("Home goes to the first row") << int(Qt::Key_Home) << 9 << 0;
    QTest::newRow("End goes to the last row") << int(Qt::Key_End) << 3 << 17;
    QTest::newRow("Up goes one row up") << int(Qt::Key_Up) << 5 << 4;
    QTest::newRow("Down goes one row down") << int(Qt::Key_Down) << 5 << 6;
    QTest::newRow("Page Down goes to the last row in view") << int(Qt::Key_PageDown) << 0 << 17;
    QTest::newRow("Page Up goes to the first row in view") << int(Qt::Key_PageUp) << 17 << 0;
}

// Each key from a row where it must move the cursor; the window follows the row chosen.
void TestKeyboard::gridKeysChooseRows() {
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann")});
    auto *grid = Named<TStringGrid>(QStringLiteral("sgScoreDisplay"));
    grid->setFocus();
    grid->SetCurrentCell(2, from);
    QCOMPARE(Win->TurnState().SelRow, from);
    Press(Qt::Key(key));
    QCOMPARE(grid->currentRow(), to);
    QCOMPARE(grid->currentColumn(), 2);
    QCOMPARE(Win->TurnState().SelRow, to);
}

void TestKeyboard::turnStartsOnTheRollButton_data() {
    QTest::addColumn<bool>("newGame");
    QTest::newRow("after the hand-over to the next player") << false;
    QTest::newRow("after New Game in the middle of a game") << true;
}

// Wherever the keyboard was when the turn ended, the next turn starts on the Roll
// button: the player rolls with Space, without Shift+Tab out of the grid.
void TestKeyboard::turnStartsOnTheRollButton() {
    QFETCH(bool, newGame);
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto *roll = Named<QPushButton>(QStringLiteral("btnRoll"));
    auto *grid = Named<TStringGrid>(QStringLiteral("sgScoreDisplay"));
    roll->setFocus();
    Press(Qt::Key_Space);
    grid->setFocus();
    Press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), grid);
    if (newGame) {
        SET_UP(StartGame({QStringLiteral("Ann"), QStringLiteral("Bob")}));
        QCOMPARE(Win->TurnState().CurPlayer, 0);
    } else {
        Press(Qt::Key_Return);
        QVERIFY(Win->TurnState().Card(0).GetLine(1).IsUsed());
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                          Qt::DirectConnection));
        QCOMPARE(Win->TurnState().CurPlayer, 1);
    }
    QCOMPARE(QApplication::focusWidget(), roll);
    QCOMPARE(roll->text(), QStringLiteral("Roll 1"));
    Press(Qt::Key_Space);
    QCOMPARE(roll->text(), QStringLiteral("PickUp"));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
