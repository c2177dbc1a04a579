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
    void gridCursorOnTheFirstFreeRow_data();
    void gridCursorOnTheFirstFreeRow();
    void gridCursorLeftWhereItWasPut();
    void digitKeysMoveTheDice_data();
    void digitKeysMoveTheDice();
    void twoPlayerGameByKeys_data();
    void twoPlayerGameByKeys();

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
    QVERIFY(Win->Game().GameActive());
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
    QCOMPARE(DieView::StateOf(*die), dsSaved);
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
    QCOMPARE(DieView::StateOf(*die), dsHidden);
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
        QString::number(Win->Game().Card(0).GetLine(RowTable::kChance).GetScore());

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
        GameScene::PlayToEnd(*Win, [&answer](bool last, const std::function<void()> &score) {
            if (last) {
                answer();
            }
            score();
        });
        QVERIFY(Win->Game().GameOver());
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
    QVERIFY(Win->Game().GameActive());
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
        QCOMPARE(DieView::StateOf(*Die(5)), dsSaved);
        Press(Qt::Key_Space);
        QCOMPARE(DieView::StateOf(*Die(5)), dsRolled);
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
        QCOMPARE(Win->Game().SelectedRow(), row);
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
        QVERIFY(Win->Game().Card(0).GetLine(row).IsUsed());
        if (turn + 1 < kScoringRows.size()) {
            QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                              Qt::DirectConnection));
            // The next turn starts on the Roll button.
            QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(QStringLiteral("btnRoll")));
        }
    }
    QVERIFY(Win->Game().GameOver());
    QVERIFY(Win->Game().Card(0).IsComplete());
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
    QCOMPARE(Win->Game().SelectedRow(), from);
    Press(Qt::Key(key));
    QCOMPARE(grid->currentRow(), to);
    QCOMPARE(grid->currentColumn(), 2);
    QCOMPARE(Win->Game().SelectedRow(), to);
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
        QCOMPARE(Win->Game().CurPlayer(), 0);
    } else {
        Press(Qt::Key_Return);
        QVERIFY(Win->Game().Card(0).GetLine(1).IsUsed());
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                          Qt::DirectConnection));
        QCOMPARE(Win->Game().CurPlayer(), 1);
    }
    QCOMPARE(QApplication::focusWidget(), roll);
    QCOMPARE(roll->text(), QStringLiteral("Roll 1"));
    Press(Qt::Key_Space);
    QCOMPARE(roll->text(), QStringLiteral("PickUp"));
}

// Answers the next modal box with Space, as a keyboard player does; its text in `text`.
void AnswerNextBox(QObject *context, QString *text) {
    QTimer::singleShot(0, context, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        *text = box->text();
        QVERIFY(BecomesActive(box));
        Press(Qt::Key_Space);
    });
}

void TestKeyboard::gridCursorOnTheFirstFreeRow_data() {
    QTest::addColumn<QList<int>>("scored"); // the rows scored in the turns before
    QTest::addColumn<bool>("backtab");      // Shift+Tab from the name box, or Tab from Roll
    QTest::addColumn<int>("row");           // where the cursor stands in the grid
    QList<int> all(kScoringRows.begin(), kScoringRows.end());
    QList<int> allButChance = all;
    allButChance.removeAll(RowTable::kChance);
    QTest::newRow("first turn, Tab") << QList<int>{} << false << 1;
    QTest::newRow("first turn, Shift+Tab") << QList<int>{} << true << 1;
    QTest::newRow("Ones and Threes taken") << QList<int>{1, 3} << false << 2;
    QTest::newRow("upper rows taken") << QList<int>{1, 2, 3, 4, 5, 6} << true << 9;
    QTest::newRow("Chance alone free") << allButChance << false << int(RowTable::kChance);
    QTest::newRow("card full: the name row") << all << false << 0;
}

// In a turn the keyboard comes into the grid on the first free row of the player's card,
// and Enter scores it at once.
void TestKeyboard::gridCursorOnTheFirstFreeRow() {
    QFETCH(QList<int>, scored);
    QFETCH(bool, backtab);
    QFETCH(int, row);
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann")});
    auto *roll = Named<QPushButton>(QStringLiteral("btnRoll"));
    auto *grid = Named<TStringGrid>(QStringLiteral("sgScoreDisplay"));
    QString boxText;
    for (int i = 0; i < scored.size(); ++i) {
        SET_UP(GameScene::Roll(*Win));
        if (i + 1 == static_cast<int>(kScoringRows.size())) {
            AnswerNextBox(this, &boxText);
        }
        SET_UP(GameScene::Score(*Win, scored[i]));
    }
    const bool over = Win->Game().GameOver();
    QCOMPARE(over, row == 0);
    // The desktop gives the main window the keyboard again once the closing box is gone.
    Win->activateWindow();
    QVERIFY(BecomesActive(Win.get()));
    if (!over) {
        roll->setFocus();
        Press(Qt::Key_Space);
    }
    if (backtab) {
        Named<QLineEdit>(QStringLiteral("edtNameRoll"))->setFocus();
        Press(Qt::Key_Tab, Qt::ShiftModifier);
    } else {
        roll->setFocus();
        Press(Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentRow(), row);
    QCOMPARE(grid->currentColumn(), 2);
    QCOMPARE(Win->Game().SelectedRow(), row);
    const int total = Win->Game().Card(0).GetTotal();
    if (scored.size() + 1 == static_cast<int>(kScoringRows.size())) {
        AnswerNextBox(this, &boxText);
    }
    Press(Qt::Key_Return);
    if (row != 0) {
        QVERIFY(Win->Game().Card(0).GetLine(row).IsUsed());
        QCOMPARE(Named<QTimer>(QStringLiteral("Timer1"))->isActive(), !Win->Game().GameOver());
    } else {
        QCOMPARE(Win->Game().Card(0).GetTotal(), total);
    }
    QCOMPARE(boxText.isEmpty(), scored.size() + 1 < static_cast<int>(kScoringRows.size()));
    QCOMPARE(Errors, QStringList());
}

// The cursor goes to the first free row only while no row is chosen in the turn: a row
// chosen by key or mouse stays chosen when the keyboard comes back, and after a score the
// cursor stays on the name row until the next player's turn.
void TestKeyboard::gridCursorLeftWhereItWasPut() {
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto *roll = Named<QPushButton>(QStringLiteral("btnRoll"));
    auto *grid = Named<TStringGrid>(QStringLiteral("sgScoreDisplay"));
    roll->setFocus();
    Press(Qt::Key_Space);
    Press(Qt::Key_Tab);
    QCOMPARE(grid->currentRow(), 1);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<QLineEdit>(QStringLiteral("edtNameRoll")));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentRow(), 3);

    // A row chosen with the mouse, the keyboard elsewhere.
    roll->setFocus();
    SET_UP(GameScene::SelectRow(*Win, RowTable::kFullHouse));
    roll->setFocus();
    Press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentRow(), int(RowTable::kFullHouse));

    // Scored: the name row, also when the keyboard comes back in the pause.
    Press(Qt::Key_Return);
    QVERIFY(Win->Game().Card(0).GetLine(RowTable::kFullHouse).IsUsed());
    QCOMPARE(grid->currentRow(), 0);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentRow(), 0);
    Press(Qt::Key_Return);
    QCOMPARE(Win->Game().Card(0).GetTotal(),
             Win->Game().Card(0).GetLine(RowTable::kFullHouse).GetScore());

    // Bob's turn: his own first free row.
    SET_UP(GameScene::EndPause(*Win));
    QCOMPARE(QApplication::focusWidget(), roll);
    Press(Qt::Key_Space);
    Press(Qt::Key_Tab);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(Errors, QStringList());
}

void TestKeyboard::digitKeysMoveTheDice_data() {
    QTest::addColumn<QString>("focus"); // the control with the keyboard
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("die");     // the die the key belongs to
    QTest::addColumn<bool>("rolled"); // the dice rolled first
    QTest::addColumn<bool>("moves");
    const Qt::KeyboardModifiers none;
    QTest::newRow("3 on the Roll button")
        << "btnRoll" << int(Qt::Key_3) << none << 3 << true << true;
    QTest::newRow("1 in the grid")
        << "sgScoreDisplay" << int(Qt::Key_1) << none << 1 << true << true;
    QTest::newRow("keypad 5 on a browser arrow")
        << "sbRollDown" << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 5 << true
        << true;
    QTest::newRow("2 on die 4") << "Dice4" << int(Qt::Key_2) << none << 2 << true << true;
    QTest::newRow("4 before the roll: the die is hidden")
        << "btnRoll" << int(Qt::Key_4) << none << 4 << false << false;
    QTest::newRow("1 in the name box")
        << "edtNameRoll" << int(Qt::Key_1) << none << 1 << true << false;
}

// The keys 1 to 5 move Dice[1] to Dice[5] between the columns as a click does, wherever
// the keyboard is in the main window but an edit box; the keyboard stays where it is.
void TestKeyboard::digitKeysMoveTheDice() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, die);
    QFETCH(bool, rolled);
    QFETCH(bool, moves);
    SET_UP(MakeWindow());
    StartGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    if (rolled) {
        Named<QPushButton>(QStringLiteral("btnRoll"))->click();
    }
    auto *control = Named<QWidget>(focus);
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    const TDieState before = DieView::StateOf(*Die(die));
    const int left = Die(die)->x();
    QSignalSpy clicks(Die(die), &QAbstractButton::clicked);
    Press(Qt::Key(key), modifiers);
    QCOMPARE(QApplication::focusWidget(), control);
    for (int other = 1; other <= 5; ++other) {
        if (other != die) {
            QCOMPARE(DieView::StateOf(*Die(other)), rolled ? dsRolled : dsHidden);
        }
    }
    if (!moves) {
        QCOMPARE(DieView::StateOf(*Die(die)), before);
        QCOMPARE(Die(die)->x(), left);
        QCOMPARE(clicks.count(), 0);
        return;
    }
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(DieView::StateOf(*Die(die)), dsSaved);
    QCOMPARE(Die(die)->x(), left + 100);
    QCOMPARE(Die(die)->accessibleName(), QString::number(Die(die)->GetValue()) + ", Saved");
    Press(Qt::Key(key), modifiers);
    QCOMPARE(DieView::StateOf(*Die(die)), dsRolled);
    QCOMPARE(Die(die)->x(), left);
}

void TestKeyboard::twoPlayerGameByKeys_data() {
    QTest::addColumn<bool>("digitKeys"); // the dice by 1 to 5, or by Tab and Shift+Tab
    QTest::newRow("dice by Tab") << false;
    QTest::newRow("dice by 1 to 5") << true;
}

// Two players play a whole game from New Game to the closing box by keys alone. Each
// turn: roll, keep the dice of the face most of them show, roll again twice, then score
// the first free row. The keys pressed are counted and told.
void TestKeyboard::twoPlayerGameByKeys() {
    QFETCH(bool, digitKeys);
    SET_UP(MakeWindow());
    int presses = 0;
    const auto press = [&presses](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ++presses;
        Press(key, modifiers);
    };
    // The shortest way by Tab or Shift+Tab to a control.
    const auto tabTo = [&press](QWidget *target) {
        const auto distance = [target](bool next) {
            int n = 0;
            for (QWidget *w = QApplication::focusWidget(); w && w != target && n < 50;) {
                w = next ? w->nextInFocusChain() : w->previousInFocusChain();
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    w->window() == target->window())
                    ++n;
            }
            return n;
        };
        const bool next = distance(true) <= distance(false);
        for (int i = 0; i < 50 && QApplication::focusWidget() != target; ++i)
            press(Qt::Key_Tab, next ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), target);
    };

    bool picked = false;
    QTimer::singleShot(0, this, [this, &picked, &press, &presses] {
        QVERIFY(BecomesActive(Players.get()));
        auto *list = GameScene::PlayerList(*Players);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab); // the name box
        for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("Bob")}) {
            QTest::keyClicks(KeyTarget(), name);
            presses += name.size();
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            press(Qt::Key_Tab); // Add Name To List
            press(Qt::Key_Space);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_Tab, Qt::ShiftModifier); // the name box
        }
        QCOMPARE(list->model()->rowCount(), 2);
        press(Qt::Key_Tab, Qt::ShiftModifier); // the list
        press(Qt::Key_Home);
        press(Qt::Key_Space);
        press(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
        press(Qt::Key_Tab, Qt::ShiftModifier); // Done
        picked = true;
        press(Qt::Key_Space);
    });
    press(Qt::Key_F10);
    press(Qt::Key_N);
    QVERIFY(picked);
    QCOMPARE(Win->Game().CardCount(), 2);
    Random::Seed(24);
    Win->activateWindow();
    QVERIFY(BecomesActive(Win.get()));

    auto *roll = Named<QPushButton>(QStringLiteral("btnRoll"));
    auto *grid = Named<TStringGrid>(QStringLiteral("sgScoreDisplay"));
    QString boxText;
    for (int turn = 0; !Win->Game().GameOver(); ++turn) {
        QVERIFY(turn < 2 * int(kScoringRows.size()));
        QCOMPARE(QApplication::focusWidget(), roll);
        for (;;) {
            press(Qt::Key_Space); // Roll
            if (!roll->isEnabled()) {
                // The third roll leaves the Roll button for the grid.
                QCOMPARE(QApplication::focusWidget(), grid);
                break;
            }
            // Keep the dice of the face most of the dice on show have.
            int count[7] = {};
            for (int d = 1; d <= 5; ++d)
                ++count[Die(d)->GetValue()];
            int keep = 1;
            for (int face = 2; face <= 6; ++face)
                if (count[face] >= count[keep])
                    keep = face;
            for (int d = 1; d <= 5; ++d) {
                if (Die(d)->IsRolled() && Die(d)->GetValue() == keep) {
                    if (digitKeys) {
                        press(Qt::Key(Qt::Key_1 + d - 1));
                    } else {
                        tabTo(Die(d));
                        press(Qt::Key_Space);
                    }
                    QCOMPARE(DieView::StateOf(*Die(d)), dsSaved);
                }
            }
            bool anyRolled = false;
            for (int d = 1; d <= 5; ++d)
                anyRolled = anyRolled || Die(d)->IsRolled();
            if (!anyRolled) {
                // All five kept: nothing to roll again.
                tabTo(grid);
                break;
            }
            tabTo(roll);
            press(Qt::Key_Space); // PickUp
        }
        const TScoreCard &card = Win->Game().Card(Win->Game().CurPlayer());
        int row = 1;
        while (card.GetLine(row).IsUsed() || !RowTable::IsScoringRow(row))
            ++row;
        while (grid->currentRow() < row)
            press(Qt::Key_Down);
        while (grid->currentRow() > row)
            press(Qt::Key_Up);
        if (Win->Game().CurPlayer() == 1 && row == RowTable::kChance)
            AnswerNextBox(this, &boxText);
        press(Qt::Key_Return);
        QVERIFY(card.GetLine(row).IsUsed());
        if (!Win->Game().GameOver())
            SET_UP(GameScene::EndPause(*Win));
    }
    ++presses; // Space on the closing box
    QCOMPARE(boxText, QStringLiteral("Ok, game is over"));
    QVERIFY(Win->Game().Card(0).IsComplete());
    QVERIFY(Win->Game().Card(1).IsComplete());
    qInfo("%d key presses for the whole game", presses);
    QCOMPARE(Errors, QStringList());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
