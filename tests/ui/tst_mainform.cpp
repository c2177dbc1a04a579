// Quintaro - a dice game. MIT licence, see LICENSE.
// Whole games through the main window's real widgets: the Roll button, the dice, the
// score grid with mouse and Enter, the player dialog answered by a timer, and the turn
// timer's tick delivered at once instead of after two seconds.
#include "About.h"
#include "Die.h"
#include "ErrorBox.h"
#include "GameFolder.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "Random.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using GameFolder::kScoringRows;

// The high score stored for name in the roster, read from the file's own bytes.
std::optional<std::int32_t> StoredHighScore(const std::string &name) {
    QFile roster(QStringLiteral("PlayRec.inf"));
    if (!roster.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = roster.readAll();
    for (qsizetype at = 0; at + 36 <= bytes.size(); at += 36) {
        const auto length = static_cast<unsigned char>(bytes[at]);
        if (std::string(bytes.constData() + at + 1, length) == name) {
            std::uint32_t score = 0;
            for (int i = 3; i >= 0; --i) {
                score = (score << 8) | static_cast<unsigned char>(bytes[at + 32 + i]);
            }
            return static_cast<std::int32_t>(score);
        }
    }
    return std::nullopt;
}

// What a modal message box showed before the test closed it.
struct TBoxSeen {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Buttons = 0;
    int Count = 0;
};

} // namespace

class TestMainForm : public QObject, private GameFolder::TGame {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowAtStart();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void menuCaptions();
    void tabOrder();
    void onePlayerToGameOver_data();
    void onePlayerToGameOver();
    void threePlayersTakeTurnsInListOrder();
    void rollCaptionsOverATurn();
    void savedDiceKeptOverAPickUp();
    void pickUpWithEveryDieSavedDoesNothing();
    void enterScoresWhateverTheModifiers_data();
    void enterScoresWhateverTheModifiers();
    void scoringRefused_data();
    void scoringRefused();
    void newGameDuringThePause();
    void newGameWithNobodyPickedTearsDown();
    void browserStepsWithoutWrapping();
    void rollCueMissingStopsTheRoll();
    void scoreCueMissingTurnGoesOn();
    void scoresAndAboutShownModally_data();
    void scoresAndAboutShownModally();
    void exitEndsTheLoopWithoutWriting();

private:
    // Copies the faces (and the cues, unless left out) into a fresh current folder and
    // makes the window with its player dialog.
    void MakeWindow(const QStringList &leaveOut = {});
    // Runs New Game from the menu; the dialog adds the names and picks them, in list
    // order. An empty list picks nobody. Seeds the dice afterwards.
    void NewGame(const QStringList &names, std::uint32_t seed = 1);
    void SoundOff();
    void ClickRoll();
    void SelectRow(int row);
    void PressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The tick that ends the pause, delivered at once.
    void EndPause();
    // Roll once, score row, end the pause: one whole turn.
    void PlayTurn(int row);
    // Arranges for the next modal box to be recorded and closed with OK.
    void AnswerNextBox(TBoxSeen &seen);
    QString Cell(int col, int row) const;
};

void TestMainForm::init() {
    Prepare();
}

void TestMainForm::cleanup() {
    TearDown();
}

void TestMainForm::MakeWindow(const QStringList &leaveOut) {
    QVERIFY(EnterFreshFolder());
    for (const QString &file : GameFolder::kFaceFiles + GameFolder::kCueFiles) {
        if (!leaveOut.contains(file)) {
            GameFolder::CopyData(file);
        }
    }
    // Without About and Scores: the test that opens them hands over its own.
    MakeWindows(GameFolder::TDialogs::PlayerOnly);
    Win->show();
    QVERIFY(QTest::qWaitForWindowExposed(Win.get()));
}

void TestMainForm::NewGame(const QStringList &names, std::uint32_t seed) {
    bool answered = false;
    QTimer::singleShot(0, this, [this, names, &answered] {
        auto *dialog = qobject_cast<TfrmPlayerEntry *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("edtNameEntry"));
        auto *add = dialog->findChild<QPushButton *>(QStringLiteral("btnAddToList"));
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstCurrentPlayers"));
        auto *done = dialog->findChild<QPushButton *>(QStringLiteral("btnDone"));
        QVERIFY(entry && add && list && done);
        for (const QString &name : names) {
            entry->setText(name);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (names.contains(item->text())) {
                const QPoint at = list->visualItemRect(item).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
            }
        }
        QCOMPARE(list->selectedItems().size(), names.size());
        answered = true;
        QTest::mouseClick(done, Qt::LeftButton);
    });
    Win->NewGameAction()->trigger();
    QVERIFY(answered);
    // Done seeds from the clock; the test wants the same rolls every run.
    Random::Seed(seed);
}

void TestMainForm::SoundOff() {
    if (Win->SoundOn()) {
        Win->Sound()->ToggleAction()->trigger();
    }
    QVERIFY(!Win->SoundOn());
}

void TestMainForm::ClickRoll() {
    QTest::mouseClick(Win->RollButton(), Qt::LeftButton);
}

void TestMainForm::SelectRow(int row) {
    TStringGrid *grid = Win->ScoreGrid();
    const QModelIndex cell = grid->model()->index(row, 2);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(cell).center());
    QCOMPARE(Win->GetSelRow(), row);
}

void TestMainForm::PressEnter(Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(Win->ScoreGrid(), Qt::Key_Return, modifiers);
}

void TestMainForm::EndPause() {
    QVERIFY(Win->IsPauseRunning());
    QVERIFY(QMetaObject::invokeMethod(Win->TurnTimer(), "timeout", Qt::DirectConnection));
}

void TestMainForm::PlayTurn(int row) {
    ClickRoll();
    SelectRow(row);
    PressEnter();
    EndPause();
}

void TestMainForm::AnswerNextBox(TBoxSeen &seen) {
    QTimer::singleShot(0, this, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        seen.Buttons = static_cast<int>(box->buttons().size());
        ++seen.Count;
        box->button(QMessageBox::Ok)->click();
    });
}

QString TestMainForm::Cell(int col, int row) const {
    return Win->ScoreGrid()->CellText(col, row);
}

// ---- The window -----------------------------------------------------------------

void TestMainForm::windowAtStart() {
    MakeWindow();
    QCOMPARE(Win->windowTitle(), QStringLiteral("Quintaro"));
    QVERIFY(!Win->windowIcon().isNull());
    QCOMPARE(Win->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(Win->font().pixelSize(), 11);
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll"));
    QVERIFY(!Win->RollButton()->isEnabled());
    QVERIFY(!Win->DicePanel()->isVisible());
    QVERIFY(!Win->ScoreGrid()->isVisible());
    QVERIFY(!Win->ScoreGrid()->isEnabled());
    QVERIFY(!Win->NameBox()->isVisible());
    QVERIFY(!Win->ScoreBox()->isVisible());
    QVERIFY(!Win->SpinButton()->isVisible());
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Win->Die(i)->IsHidden());
        QVERIFY(!Win->Die(i)->isVisible());
    }
    QCOMPARE(Win->TurnTimer()->interval(), 2000);
    QVERIFY(!Win->IsPauseRunning());
    QVERIFY(Win->SoundOn());
    QVERIFY(!Win->IsGameActive());
    QCOMPARE(RollPhase, rpRoll);
    QCOMPARE(Win->GetRollNumber(), 1);
    QCOMPARE(Win->ScoreGrid()->columnWidth(1), 40);
    QCOMPARE(Win->ScoreGrid()->columnWidth(2), 50);
    QCOMPARE(Win->centralWidget()->palette().color(QPalette::Window), QColor(192, 220, 192));
    QCOMPARE(Win->DicePanel()->palette().color(QPalette::Window), QColor(166, 202, 240));
    QCOMPARE(Win->NameBox()->palette().color(QPalette::Base), QColor(255, 251, 240));
    QVERIFY(Win->NameBox()->isReadOnly());
    QVERIFY(Win->ScoreBox()->isReadOnly());

    // Nobody picked at the first New Game changes nothing.
    NewGame({});
    QVERIFY(!Win->IsGameActive());
    QVERIFY(!Win->DicePanel()->isVisible());
    QVERIFY(!Win->ScoreGrid()->isVisible());
    QVERIFY(!Win->SpinButton()->isVisible());
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll"));
}

void TestMainForm::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::newRow("pnlDicePanel") << "pnlDicePanel" << QRect(8, 8, 177, 435);
    QTest::newRow("btnRoll") << "btnRoll" << QRect(0, 401, 177, 33);
    QTest::newRow("sgScoreDisplay") << "sgScoreDisplay" << QRect(192, 8, 185, 436);
    QTest::newRow("edtNameRoll") << "edtNameRoll" << QRect(192, 448, 94, 21);
    QTest::newRow("sbRoll") << "sbRoll" << QRect(295, 448, 17, 20);
    QTest::newRow("edtScoreRoll") << "edtScoreRoll" << QRect(319, 448, 57, 21);
    QTest::newRow("Dice[1]") << "Dice[1]" << QRect(20, 60, 55, 55);
    QTest::newRow("Dice[5]") << "Dice[5]" << QRect(20, 300, 55, 55);
}

// Places hold in the client area under the menu, also after the window is resized.
void TestMainForm::controlsAtTheirPlaces() {
    QFETCH(QString, control);
    QFETCH(QRect, place);
    MakeWindow();
    NewGame({QStringLiteral("Ann")});
    const std::map<QString, QWidget *> controls = {
        {QStringLiteral("pnlDicePanel"), Win->DicePanel()},
        {QStringLiteral("btnRoll"), Win->RollButton()},
        {QStringLiteral("sgScoreDisplay"), Win->ScoreGrid()},
        {QStringLiteral("edtNameRoll"), Win->NameBox()},
        {QStringLiteral("sbRoll"), Win->SpinButton()},
        {QStringLiteral("edtScoreRoll"), Win->ScoreBox()},
        {QStringLiteral("Dice[1]"), Win->Die(1)},
        {QStringLiteral("Dice[5]"), Win->Die(5)},
    };
    QWidget *widget = controls.at(control);
    QCOMPARE(widget->geometry(), place);
    Win->resize(Win->width() + 150, Win->height() + 90);
    QApplication::processEvents();
    QCOMPARE(widget->geometry(), place);
    Win->resize(200, 200);
    QApplication::processEvents();
    QCOMPARE(widget->geometry(), place);

    // The client area starts under the menu bar, and the dice lie above the panel.
    QCOMPARE(Win->centralWidget()->y(), Win->menuBar()->height());
    if (control.startsWith(QStringLiteral("Dice"))) {
        QCOMPARE(widget->parentWidget(), Win->centralWidget());
        const QObjectList &siblings = Win->centralWidget()->children();
        QVERIFY(siblings.indexOf(widget) > siblings.indexOf(Win->DicePanel()));
    }
}

void TestMainForm::menuCaptions() {
    MakeWindow();
    QStringList seen;
    for (QAction *menu : Win->menuBar()->actions()) {
        QStringList items;
        for (QAction *item : menu->menu()->actions()) {
            items << item->text();
        }
        seen << menu->text() + QLatin1Char(':') + items.join(QLatin1Char('|'));
    }
    QCOMPARE(seen,
             QStringList({QStringLiteral("File:&New Game|E&xit"), QStringLiteral("Sound:Turn Off"),
                          QStringLiteral("Scores:Display"), QStringLiteral("&Help:&About...")}));
}

// The focus goes from the Roll button through the grid, the two boxes and the browser
// to the dice, in the order they were made.
void TestMainForm::tabOrder() {
    MakeWindow();
    const std::vector<QWidget *> expected = {
        Win->RollButton(),   Win->ScoreGrid(),      Win->NameBox(), Win->ScoreBox(),
        Win->SpinUpButton(), Win->SpinDownButton(), Win->Die(1),    Win->Die(2),
        Win->Die(3),         Win->Die(4),           Win->Die(5)};
    std::vector<QWidget *> seen;
    QWidget *w = Win->RollButton();
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) {
            seen.push_back(w);
        }
        w = w->nextInFocusChain();
    } while (w != Win->RollButton() && seen.size() < expected.size());
    QCOMPARE(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(seen[i], expected[i]);
    }
}

// ---- Whole games ----------------------------------------------------------------

void TestMainForm::onePlayerToGameOver_data() {
    QTest::addColumn<bool>("dingMissing");
    QTest::newRow("sound off") << false;
    QTest::newRow("score cue missing at the last score") << true;
}

void TestMainForm::onePlayerToGameOver() {
    QFETCH(bool, dingMissing);
    MakeWindow({QStringLiteral("ding.wav")});
    NewGame({QStringLiteral("Solo")}, 7);
    SoundOff();
    QCOMPARE(StoredHighScore("Solo"), std::optional<std::int32_t>(0));

    for (std::size_t i = 0; i + 1 < kScoringRows.size(); ++i) {
        PlayTurn(kScoringRows[i]);
        QCOMPARE(Win->GetCurPlayer(), 0);
        QVERIFY(!Win->IsGameOver());
    }

    // The thirteenth score completes the card and ends the game.
    if (dingMissing) {
        Win->Sound()->ToggleAction()->trigger();
        QVERIFY(Win->SoundOn());
    }
    ClickRoll();
    SelectRow(kScoringRows.back());
    TBoxSeen box;
    AnswerNextBox(box);
    PressEnter();

    const std::int32_t total = Win->Card(0).GetTotal();
    QVERIFY(total > 0);
    QVERIFY(Win->Card(0).IsComplete());
    QCOMPARE(Errors.size(), dingMissing ? 1 : 0);
    if (dingMissing) {
        QVERIFY2(Errors.front().contains(QStringLiteral("ding.wav")), qPrintable(Errors.front()));
    }
    QCOMPARE(box.Count, 1);
    QCOMPARE(box.Text, QStringLiteral("Ok, game is over"));
    QCOMPARE(box.Title, QStringLiteral("Done"));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    QCOMPARE(box.Buttons, 1);
    QCOMPARE(StoredHighScore("Solo"), std::optional<std::int32_t>(total));
    QCOMPARE(Cell(2, RowTable::kTotal), QString::number(total));
    QVERIFY(Win->IsGameOver());
    QVERIFY(!Win->IsPauseRunning());
    QCOMPARE(Win->GetSelRow(), 0);

    // Nothing more is scored and no turn follows.
    SelectRow(1);
    PressEnter();
    QVERIFY(!Win->IsPauseRunning());
    QCOMPARE(Win->Card(0).GetTotal(), total);
    QCOMPARE(box.Count, 1);
}

void TestMainForm::threePlayersTakeTurnsInListOrder() {
    MakeWindow();
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}, 3);
    SoundOff();
    QCOMPARE(Win->CardCount(), 3);
    QCOMPARE(Cell(0, 0), QStringLiteral("Ann"));
    QCOMPARE(Win->NameBox()->text(), QStringLiteral("Ann"));
    QCOMPARE(Win->ScoreBox()->text(), QStringLiteral("0"));
    QCOMPARE(Cell(1, 14), QStringLiteral("1250"));
    QCOMPARE(Cell(2, 7), QString());

    const QStringList names = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
    std::vector<int> order;
    for (int turn = 0; turn < 4; ++turn) {
        const int player = Win->GetCurPlayer();
        order.push_back(player);
        QCOMPARE(Cell(0, 0), names[player]);
        // Player 0 has used Chance by the fourth turn and takes Quintaro then.
        const int row = turn == 3 ? RowTable::kQuintaro : RowTable::kChance;
        std::vector<bool> usedBefore;
        for (int p = 0; p < 3; ++p) {
            usedBefore.push_back(Win->Card(p).GetLine(row).IsUsed());
        }
        ClickRoll();
        SelectRow(row);
        PressEnter();
        // Only the player whose turn it is scored.
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(Win->Card(p).GetLine(row).IsUsed() != usedBefore[static_cast<std::size_t>(p)],
                     p == player);
        }
        QCOMPARE(Cell(2, RowTable::kTotal), QString::number(Win->Card(player).GetTotal()));
        EndPause();
        // The turn change blanks the boxes and shows the next player's column.
        QCOMPARE(Win->NameBox()->text(), QString());
        QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
        QVERIFY(Win->RollButton()->isEnabled());
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(Win->Die(i)->IsHidden());
        }
    }
    QCOMPARE(order, std::vector<int>({0, 1, 2, 0}));
    QCOMPARE(Cell(0, 0), QStringLiteral("Bob"));
    QCOMPARE(Cell(2, RowTable::kChance), QString::number(Win->Card(1).GetLine(15).GetScore()));
}

void TestMainForm::rollCaptionsOverATurn() {
    MakeWindow();
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    QStringList captions{Win->RollButton()->text()};
    for (int click = 0; click < 5; ++click) {
        QVERIFY(Win->RollButton()->isEnabled());
        ClickRoll();
        captions << Win->RollButton()->text();
    }
    QCOMPARE(captions, QStringList({QStringLiteral("Roll 1"), QStringLiteral("PickUp"),
                                    QStringLiteral("Roll 2"), QStringLiteral("PickUp"),
                                    QStringLiteral("Roll 3"), QStringLiteral("Have To Score")}));
    QVERIFY(!Win->RollButton()->isEnabled());
    QCOMPARE(RollPhase, rpScore);
    QCOMPARE(Win->GetRollNumber(), 1);
    // The third roll's dice stay on show until the turn changes.
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Win->Die(i)->IsRolled());
    }
    // Scoring during "Have To Score" works and the pause hands on.
    SelectRow(RowTable::kChance);
    PressEnter(Qt::ShiftModifier);
    QVERIFY(Win->IsPauseRunning());
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Have To Score"));
    EndPause();
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
    QVERIFY(Win->RollButton()->isEnabled());
}

void TestMainForm::savedDiceKeptOverAPickUp() {
    MakeWindow();
    NewGame({QStringLiteral("Ann")}, 11);
    SoundOff();
    ClickRoll();
    std::vector<std::int32_t> faces;
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Win->Die(i)->isVisible());
        QCOMPARE(Win->Die(i)->x(), 20);
        faces.push_back(Win->Die(i)->GetValue());
    }
    QTest::mouseClick(Win->Die(2), Qt::LeftButton);
    QTest::mouseClick(Win->Die(4), Qt::LeftButton);
    QCOMPARE(Win->Die(2)->x(), 120);
    QCOMPARE(Win->Die(2)->GetState(), dsSaved);

    ClickRoll(); // PickUp
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 2"));
    for (int i = 1; i <= 5; ++i) {
        const bool saved = i == 2 || i == 4;
        QCOMPARE(Win->Die(i)->isVisible(), saved);
        QCOMPARE(Win->Die(i)->GetState(), saved ? dsSaved : dsHidden);
    }
    // A die brought back after the pick-up is not rolled; it goes at the next pick-up.
    QTest::mouseClick(Win->Die(4), Qt::LeftButton);
    QCOMPARE(Win->Die(4)->GetState(), dsRolled);

    ClickRoll(); // Roll 2
    QCOMPARE(Win->Die(2)->GetValue(), faces[1]);
    QCOMPARE(Win->Die(2)->x(), 120);
    QCOMPARE(Win->Die(4)->GetValue(), faces[3]);
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Win->Die(i)->isVisible());
    }
    ClickRoll(); // PickUp: 1, 3, 4 and 5 go, the saved one stays
    QCOMPARE(Win->Die(4)->GetState(), dsHidden);
    QCOMPARE(Win->Die(2)->GetState(), dsSaved);

    // The turn change brings the saved die back to the Rolled column, hidden.
    SelectRow(RowTable::kChance);
    PressEnter();
    EndPause();
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(Win->Die(i)->GetState(), dsHidden);
        QCOMPARE(Win->Die(i)->x(), 20);
    }
}

void TestMainForm::pickUpWithEveryDieSavedDoesNothing() {
    MakeWindow();
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    ClickRoll();
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseClick(Win->Die(i), Qt::LeftButton);
    }
    ClickRoll();
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("PickUp"));
    QCOMPARE(RollPhase, rpPickUp);
    QCOMPARE(Win->GetRollNumber(), 2);
    QTest::mouseClick(Win->Die(3), Qt::LeftButton);
    ClickRoll();
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 2"));
    QCOMPARE(Win->Die(3)->GetState(), dsHidden);
}

void TestMainForm::enterScoresWhateverTheModifiers_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Enter") << int(Qt::Key_Enter) << int(Qt::AltModifier);
}

void TestMainForm::enterScoresWhateverTheModifiers() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MakeWindow();
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    ClickRoll();
    SelectRow(RowTable::kChance);
    QTest::keyClick(Win->ScoreGrid(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QVERIFY(Win->Card(0).GetLine(RowTable::kChance).IsUsed());
    QVERIFY(Win->IsPauseRunning());
    QCOMPARE(Win->GetSelRow(), 0);
}

// ---- Scoring refused ------------------------------------------------------------

void TestMainForm::scoringRefused_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("before the first roll of the game") << "first turn";
    QTest::newRow("before the first roll after a turn change") << "next turn";
    QTest::newRow("during the pause after a score") << "pause";
    QTest::newRow("row not a scoring row") << "sum row";
    QTest::newRow("row already used") << "used row";
    QTest::newRow("key is not Enter") << "other key";
}

// A refusal repaints the grid only: no message, no score, no timer, selection kept.
void TestMainForm::scoringRefused() {
    QFETCH(QString, when);
    MakeWindow();
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")}, 5);
    SoundOff();
    int row = RowTable::kChance;
    int key = Qt::Key_Return;
    int player = 0;
    if (when == QLatin1String("next turn")) {
        PlayTurn(RowTable::kChance);
        player = 1;
    } else if (when == QLatin1String("pause")) {
        ClickRoll();
        SelectRow(RowTable::kChance);
        PressEnter();
        QVERIFY(Win->IsPauseRunning());
        row = RowTable::kFullHouse;
    } else if (when == QLatin1String("sum row")) {
        ClickRoll();
        row = RowTable::kUpperSum;
    } else if (when == QLatin1String("used row")) {
        PlayTurn(RowTable::kChance);
        PlayTurn(RowTable::kChance);
        ClickRoll();
    } else if (when == QLatin1String("other key")) {
        ClickRoll();
        key = Qt::Key_Space;
    }
    const std::int32_t total = Win->Card(player).GetTotal();
    const bool pauseBefore = Win->IsPauseRunning();
    const bool rowUsedBefore = Win->Card(player).GetLine(row).IsUsed();

    SelectRow(row);
    QTest::keyClick(Win->ScoreGrid(), static_cast<Qt::Key>(key));
    QCOMPARE(Win->Card(player).GetTotal(), total);
    QCOMPARE(Win->Card(player).GetLine(row).IsUsed(), rowUsedBefore);
    QCOMPARE(Win->IsPauseRunning(), pauseBefore);
    QCOMPARE(Win->GetSelRow(), row);
    QCOMPARE(Errors, QStringList());

    // The pause still hands the turn on exactly once.
    if (pauseBefore) {
        EndPause();
        QCOMPARE(Win->GetCurPlayer(), 1);
        QVERIFY(!Win->IsPauseRunning());
    }
}

// ---- New Game -------------------------------------------------------------------

void TestMainForm::newGameDuringThePause() {
    MakeWindow();
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    SoundOff();
    ClickRoll();
    QTest::mouseClick(Win->Die(1), Qt::LeftButton);
    SelectRow(RowTable::kChance);
    PressEnter();
    QVERIFY(Win->IsPauseRunning());

    // While the dialog is open the old game is gone and its pause with it.
    bool checked = false;
    QTimer::singleShot(0, this, [this, &checked] {
        QVERIFY(!Win->IsPauseRunning());
        QVERIFY(!Win->IsGameActive());
        QCOMPARE(Win->CardCount(), 0);
        QVERIFY(SelectedPlayers.empty());
        QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
        QVERIFY(!Win->RollButton()->isEnabled());
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(Win->Die(i)->GetState(), dsHidden);
            QCOMPARE(Win->Die(i)->x(), 20);
        }
        QCOMPARE(Cell(2, RowTable::kTotal), QString());
        QCOMPARE(Cell(0, 0), QString());
        checked = true;
    });
    NewGame({QStringLiteral("Cy"), QStringLiteral("Dee"), QStringLiteral("Ann")});
    QVERIFY(checked);

    // The new game starts with its first player, in list order, and no tick is due.
    QVERIFY(!Win->IsPauseRunning());
    QCOMPARE(Win->CardCount(), 3);
    QCOMPARE(Win->GetCurPlayer(), 0);
    QCOMPARE(Win->Card(0).GetPlayerName(), std::string("Ann"));
    QCOMPARE(Win->Card(1).GetPlayerName(), std::string("Cy"));
    QCOMPARE(Win->Card(0).GetTotal(), 0);
    QCOMPARE(Cell(0, 0), QStringLiteral("Ann"));
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
    QVERIFY(Win->RollButton()->isEnabled());
    QCOMPARE(Win->GetSelRow(), 0);
    // Enter before any selection scores nothing.
    ClickRoll();
    PressEnter();
    QVERIFY(!Win->IsPauseRunning());
    QCOMPARE(Win->Card(0).GetTotal(), 0);
}

void TestMainForm::newGameWithNobodyPickedTearsDown() {
    MakeWindow();
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    SoundOff();
    ClickRoll();
    QTest::mouseClick(Win->Die(2), Qt::LeftButton);
    QTest::mouseClick(Win->Die(5), Qt::LeftButton);
    NewGame({});

    // Torn down: everything still on show, nothing of the old game left.
    QVERIFY(!Win->IsGameActive());
    QCOMPARE(Win->CardCount(), 0);
    QVERIFY(Win->DicePanel()->isVisible());
    QVERIFY(Win->ScoreGrid()->isVisible());
    QVERIFY(Win->ScoreGrid()->isEnabled());
    QVERIFY(Win->SpinButton()->isVisible());
    QVERIFY(Win->NameBox()->isVisible());
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
    QVERIFY(!Win->RollButton()->isEnabled());
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(Win->Die(i)->GetState(), dsHidden);
        QCOMPARE(Win->Die(i)->x(), 20);
    }
    QCOMPARE(Cell(0, 1), QStringLiteral("Ones"));
    QCOMPARE(Cell(1, 1), QStringLiteral("5"));
    QCOMPARE(Cell(2, 0), QStringLiteral("Actual"));
    QCOMPARE(Cell(0, 0), QString());
    QCOMPARE(Cell(2, RowTable::kTotal), QString());
    QCOMPARE(Win->NameBox()->text(), QString());
    QCOMPARE(Win->ScoreBox()->text(), QString());

    // No game: Enter scores nothing and the browser shows nothing.
    SelectRow(RowTable::kChance);
    PressEnter();
    QVERIFY(!Win->IsPauseRunning());
    QTest::mouseClick(Win->SpinDownButton(), Qt::LeftButton);
    QTest::mouseClick(Win->SpinUpButton(), Qt::LeftButton);
    QCOMPARE(Win->NameBox()->text(), QString());
    QCOMPARE(Win->ScoreBox()->text(), QString());
    QCOMPARE(Errors, QStringList());

    // The next New Game sets up without a second teardown.
    NewGame({QStringLiteral("Bob")});
    QVERIFY(Win->IsGameActive());
    QCOMPARE(Win->CardCount(), 1);
    QCOMPARE(Win->NameBox()->text(), QStringLiteral("Bob"));
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
    QVERIFY(Win->RollButton()->isEnabled());
}

void TestMainForm::browserStepsWithoutWrapping() {
    MakeWindow();
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    SoundOff();
    QStringList shown;
    const auto step = [&](QToolButton *arrow) {
        QTest::mouseClick(arrow, Qt::LeftButton);
        shown << Win->NameBox()->text() + QLatin1Char('=') + Win->ScoreBox()->text();
    };
    step(Win->SpinUpButton());
    step(Win->SpinDownButton());
    step(Win->SpinDownButton());
    step(Win->SpinDownButton());
    QCOMPARE(shown, QStringList({QStringLiteral("Ann=0"), QStringLiteral("Bob=0"),
                                 QStringLiteral("Cy=0"), QStringLiteral("Cy=0")}));
    QCOMPARE(Win->GetViewPlayer(), 2);

    // The boxes keep the total of the click; the turn change blanks them; the next
    // click starts from the player shown last.
    step(Win->SpinUpButton());
    step(Win->SpinUpButton());
    ClickRoll();
    SelectRow(RowTable::kChance);
    PressEnter();
    QCOMPARE(Win->ScoreBox()->text(), QStringLiteral("0"));
    EndPause();
    QCOMPARE(Win->NameBox()->text(), QString());
    step(Win->SpinUpButton());
    QCOMPARE(shown.back(), QStringLiteral("Ann=") + QString::number(Win->Card(0).GetTotal()));
    QVERIFY(Win->Card(0).GetTotal() > 0);
}

// ---- Cues that cannot be played -------------------------------------------------

void TestMainForm::rollCueMissingStopsTheRoll() {
    MakeWindow({QStringLiteral("dice.wav")});
    NewGame({QStringLiteral("Ann")});
    ClickRoll();
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors.front().contains(QStringLiteral("dice.wav")), qPrintable(Errors.front()));
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("Roll 1"));
    QCOMPARE(RollPhase, rpRoll);
    QCOMPARE(Win->GetRollNumber(), 1);
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Win->Die(i)->IsHidden());
    }
    // Nothing was rolled, so nothing may be scored yet.
    SelectRow(RowTable::kChance);
    PressEnter();
    QVERIFY(!Win->IsPauseRunning());

    SoundOff();
    ClickRoll();
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Win->RollButton()->text(), QStringLiteral("PickUp"));
    QVERIFY(Win->Die(1)->IsRolled());
}

// The score stands, the error is shown, and the rest of the turn runs as usual.
void TestMainForm::scoreCueMissingTurnGoesOn() {
    MakeWindow({QStringLiteral("ding.wav")});
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    SoundOff();
    ClickRoll();
    Win->Sound()->ToggleAction()->trigger();
    QVERIFY(Win->SoundOn());
    SelectRow(RowTable::kChance);
    PressEnter();
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors.front().contains(QStringLiteral("ding.wav")), qPrintable(Errors.front()));
    QVERIFY(Win->Card(0).GetLine(RowTable::kChance).IsUsed());
    QCOMPARE(Cell(2, RowTable::kChance),
             QString::number(Win->Card(0).GetLine(RowTable::kChance).GetScore()));
    QCOMPARE(Win->GetSelRow(), 0);
    QCOMPARE(Win->ScoreGrid()->currentRow(), 0);
    QVERIFY(Win->IsPauseRunning());
    EndPause();
    QCOMPARE(Win->GetCurPlayer(), 1);
}

// ---- Dialogs and Exit -----------------------------------------------------------

void TestMainForm::scoresAndAboutShownModally_data() {
    QTest::addColumn<bool>("about");
    QTest::newRow("Help, About...") << true;
    QTest::newRow("Scores, Display") << false;
}

void TestMainForm::scoresAndAboutShownModally() {
    QFETCH(bool, about);
    MakeWindow();
    TfrmAboutQuintaro aboutDialog;
    TfrmPlayerScores scoresDialog;
    Win->SetDialogs(Players.get(), &aboutDialog, &scoresDialog);
    QDialog *expected = about ? static_cast<QDialog *>(&aboutDialog) : &scoresDialog;
    QWidget *seen = nullptr;
    QTimer::singleShot(0, this, [&seen] {
        seen = QApplication::activeModalWidget();
        if (seen) {
            seen->close();
        }
    });
    (about ? Win->AboutAction() : Win->ScoresAction())->trigger();
    QCOMPARE(seen, static_cast<QWidget *>(expected));
    QVERIFY(!expected->isVisible());
    QCOMPARE(Errors, QStringList());
}

void TestMainForm::exitEndsTheLoopWithoutWriting() {
    MakeWindow();
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    PlayTurn(RowTable::kChance);
    ClickRoll();
    QTimer::singleShot(0, this, [this] { Win->ExitAction()->trigger(); });
    // A safety net: a loop that Exit fails to end is ended with another code.
    QTimer::singleShot(10000, this, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(StoredHighScore("Ann"), std::optional<std::int32_t>(0));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
