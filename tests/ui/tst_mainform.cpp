// Quintaro - a dice game. MIT licence, see LICENSE.
// Whole games through the main window's real widgets: the Roll button, the dice, the
// score grid with mouse and Enter, the player dialog answered by a timer, and the turn
// timer's tick delivered at once instead of after two seconds.
#include "About.h"
#include "ControlTable.h"
#include "Die.h"
#include "ErrorBox.h"
#include "FaultCalls.h"
#include "GameFolder.h"
#include "GameScene.h"
#include "MainForm.h"
#include "Models.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "Random.h"
#include "RecordFile.h"
#include "RosterCodec.h"
#include "RowTable.h"
#include "ScoreCard.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the error box says when a cue's file is missing.
const QString kNoRollCue =
    QStringLiteral("Cannot play the sound \"dice.wav\": the file does not exist");
const QString kNoScoreCue =
    QStringLiteral("Cannot play the sound \"ding.wav\": the file does not exist");

// The high score stored for name in the roster, read from the file's own bytes.
std::optional<std::int32_t> StoredHighScore(const std::string &name) {
    QFile roster(QStringLiteral("PlayRec.inf"));
    if (!roster.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = roster.readAll();
    for (const auto &[stored, score] :
         RosterCodec::Decode(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        if (stored == name) {
            return score;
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
    // The busy cursor was up while the box was.
    bool Busy = false;
};

// What is done to a window whose grid has not been made yet.
enum class TBeforeGrid { ClearActualColumn, EnterHandler, TurnTick, Browser, NewGameNobody };

} // namespace

Q_DECLARE_METATYPE(TBeforeGrid)

class TestMainForm : public QObject, private GameFolder::TGame {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowAtStart();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void menuCaptions();
    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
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
    void namesShownFromTheirStart_data();
    void namesShownFromTheirStart();
    void rollCueMissingStopsTheRoll();
    void scoreCueMissingTurnGoesOn();
    void scoresAndAboutShownModally_data();
    void scoresAndAboutShownModally();
    void exitEndsTheLoopWithoutWriting();
    void beforeTheGridIsMade_data();
    void beforeTheGridIsMade();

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
    // Without About and Scores: the test that opens them hands over its own.
    SET_UP(SetUp(GameFolder::TDialogs::PlayerOnly, leaveOut));
    Win->show();
    QVERIFY(QTest::qWaitForWindowExposed(Win.get()));
}

void TestMainForm::NewGame(const QStringList &names, std::uint32_t seed) {
    GameScene::TPick pick;
    pick.Names = names;
    pick.Seed = seed;
    pick.SoundOff = false;
    GameScene::NewGame(*Win, pick);
}

void TestMainForm::SoundOff() {
    if (Named<TSoundCues>(QStringLiteral("mpPlayer"))->SoundOn()) {
        Named<QAction>(QStringLiteral("miToggleSound"))->trigger();
    }
    QVERIFY(!Named<TSoundCues>(QStringLiteral("mpPlayer"))->SoundOn());
}

void TestMainForm::ClickRoll() {
    GameScene::Roll(*Win);
}

void TestMainForm::SelectRow(int row) {
    GameScene::SelectRow(*Win, row);
    QCOMPARE(Win->Game().SelectedRow(), row);
}

void TestMainForm::PressEnter(Qt::KeyboardModifiers modifiers) {
    GameScene::PressEnter(*Win, modifiers);
}

void TestMainForm::EndPause() {
    GameScene::EndPause(*Win);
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
        seen.Busy = QGuiApplication::overrideCursor() != nullptr;
        ++seen.Count;
        box->button(QMessageBox::Ok)->click();
    });
}

QString TestMainForm::Cell(int col, int row) const {
    return Models::CellText(*Named<TStringGrid>(QStringLiteral("sgScoreDisplay")), col, row);
}

// ---- The window -----------------------------------------------------------------

void TestMainForm::windowAtStart() {
    SET_UP(MakeWindow());
    QCOMPARE(Win->windowTitle(), QStringLiteral("Quintaro"));
    QVERIFY(!Win->windowIcon().isNull());
    QCOMPARE(Win->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(Win->font().pixelSize(), 11);
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll"));
    QVERIFY(!Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
    QVERIFY(!Named<QWidget>(QStringLiteral("pnlDicePanel"))->isVisible());
    // Start-up does not pay for the grid, hidden until a game is set up: it is made at
    // its first need. Writing its labels is one; it is then hidden and disabled as a
    // grid made with the window would be.
    QVERIFY(!GameScene::Grid(*Win));
    Win->ShowRowLabels();
    QVERIFY(!Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->isVisible());
    QVERIFY(!Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->isEnabled());
    QVERIFY(!Named<QLineEdit>(QStringLiteral("edtNameRoll"))->isVisible());
    QVERIFY(!Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->isVisible());
    QVERIFY(!Named<QWidget>(QStringLiteral("sbRoll"))->isVisible());
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Die(i)->IsHidden());
        QVERIFY(!Die(i)->isVisible());
    }
    QCOMPARE(Named<QTimer>(QStringLiteral("Timer1"))->interval(), 2000);
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(Named<TSoundCues>(QStringLiteral("mpPlayer"))->SoundOn());
    QVERIFY(!Win->Game().GameActive());
    QCOMPARE(Win->Game().RollPhase(), rpRoll);
    QCOMPARE(Win->Game().RollNumber(), 1);
    QCOMPARE(Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->columnWidth(1), 40);
    QCOMPARE(Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->columnWidth(2), 50);
    QCOMPARE(Win->centralWidget()->palette().color(QPalette::Window), QColor(192, 220, 192));
    QCOMPARE(Named<QWidget>(QStringLiteral("pnlDicePanel"))->palette().color(QPalette::Window),
             QColor(166, 202, 240));
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->palette().color(QPalette::Base),
             QColor(255, 251, 240));
    QVERIFY(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->isReadOnly());
    QVERIFY(Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->isReadOnly());

    // Nobody picked at the first New Game changes nothing.
    NewGame({});
    QVERIFY(!Win->Game().GameActive());
    QVERIFY(!Named<QWidget>(QStringLiteral("pnlDicePanel"))->isVisible());
    QVERIFY(!Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->isVisible());
    QVERIFY(!Named<QWidget>(QStringLiteral("sbRoll"))->isVisible());
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll"));
}

void TestMainForm::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    for (const ControlTable::TControl &c : ControlTable::All()) {
        if (c.Window == ControlTable::TWindow::Main && !c.Place.isNull()) {
            QTest::newRow(c.Name) << QString::fromLatin1(c.Name) << c.Place;
        }
    }
}

// Places hold in the client area under the menu, also after the window is resized.
void TestMainForm::controlsAtTheirPlaces() {
    QFETCH(QString, control);
    QFETCH(QRect, place);
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")});
    QWidget *widget = Named<QWidget>(control);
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
        QVERIFY(siblings.indexOf(widget) >
                siblings.indexOf(Named<QWidget>(QStringLiteral("pnlDicePanel"))));
    }
}

void TestMainForm::controlsCarryTheirNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    for (const ControlTable::TControl &c : ControlTable::All()) {
        if (c.Window == ControlTable::TWindow::Main) {
            QTest::newRow(c.Name) << QString::fromLatin1(c.Name) << QString::fromLatin1(c.Class)
                                  << QString::fromLatin1(c.Caption);
        }
    }
}

// Each control carries its name in the game, once, so tests and tools find it by name.
void TestMainForm::controlsCarryTheirNames() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")});
    const QList<QObject *> found = Win->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QLatin1String(found.front()->metaObject()->className()), kind);
    if (auto *action = qobject_cast<QAction *>(found.front())) {
        QCOMPARE(action->text(), text);
    } else if (auto *label = qobject_cast<QLabel *>(found.front())) {
        QCOMPARE(label->text(), text);
    } else if (auto *button = qobject_cast<QPushButton *>(found.front())) {
        QCOMPARE(button->text(), text);
    }
}

void TestMainForm::menuCaptions() {
    SET_UP(MakeWindow());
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
    SET_UP(MakeWindow());
    // The grid, made at its first need, takes its place in the order when it is made.
    Win->ShowRowLabels();
    const std::vector<QWidget *> expected = {Named<QPushButton>(QStringLiteral("btnRoll")),
                                             Named<TStringGrid>(QStringLiteral("sgScoreDisplay")),
                                             Named<QLineEdit>(QStringLiteral("edtNameRoll")),
                                             Named<QLineEdit>(QStringLiteral("edtScoreRoll")),
                                             Named<QToolButton>(QStringLiteral("sbRollUp")),
                                             Named<QToolButton>(QStringLiteral("sbRollDown")),
                                             Die(1),
                                             Die(2),
                                             Die(3),
                                             Die(4),
                                             Die(5)};
    std::vector<QWidget *> seen;
    QWidget *w = Named<QPushButton>(QStringLiteral("btnRoll"));
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) {
            seen.push_back(w);
        }
        w = w->nextInFocusChain();
    } while (w != Named<QPushButton>(QStringLiteral("btnRoll")) && seen.size() < expected.size());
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
    SET_UP(MakeWindow({QStringLiteral("ding.wav")}));
    NewGame({QStringLiteral("Solo")}, 7);
    SoundOff();
    QCOMPARE(StoredHighScore("Solo"), std::optional<std::int32_t>(0));

    TBoxSeen box;
    bool busyAtRewrite = false;
    GameScene::PlayToEnd(*Win, [&](bool last, const std::function<void()> &score) {
        QCOMPARE(Win->Game().CurPlayer(), 0);
        QVERIFY(!Win->Game().GameOver());
        if (!last) {
            score();
            return;
        }
        // The thirteenth score completes the card and ends the game.
        if (dingMissing) {
            Named<QAction>(QStringLiteral("miToggleSound"))->trigger();
            QVERIFY(Named<TSoundCues>(QStringLiteral("mpPlayer"))->SoundOn());
        }
        AnswerNextBox(box);
        // The rewrite of the roster runs under the busy cursor, which is gone once it ends.
        RecordFaults::SetHook([&](RecordFaults::TStep step, const std::string &) {
            if (step == RecordFaults::TStep::Rename) {
                const QCursor *cursor = QGuiApplication::overrideCursor();
                busyAtRewrite = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            }
            return RecordFaults::TFault{};
        });
        score();
    });
    RecordFaults::SetHook({});
    QVERIFY(busyAtRewrite);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    const std::int32_t total = Win->Game().Card(0).GetTotal();
    QVERIFY(total > 0);
    QVERIFY(Win->Game().Card(0).IsComplete());
    QCOMPARE(Errors.size(), dingMissing ? 1 : 0);
    if (dingMissing) {
        QCOMPARE(Errors.front(), kNoScoreCue);
    }
    QCOMPARE(box.Count, 1);
    QCOMPARE(box.Text, QStringLiteral("Ok, game is over"));
    QCOMPARE(box.Title, QStringLiteral("Done"));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    QCOMPARE(box.Buttons, 1);
    // The rewrite is over before the box comes up: the player is not told to wait.
    QVERIFY(!box.Busy);
    QCOMPARE(StoredHighScore("Solo"), std::optional<std::int32_t>(total));
    QCOMPARE(Cell(2, RowTable::kTotal), QString::number(total));
    QVERIFY(Win->Game().GameOver());
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(Win->Game().SelectedRow(), 0);

    // Nothing more is scored and no turn follows.
    SelectRow(1);
    PressEnter();
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(Win->Game().Card(0).GetTotal(), total);
    QCOMPARE(box.Count, 1);
}

void TestMainForm::threePlayersTakeTurnsInListOrder() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}, 3);
    SoundOff();
    QCOMPARE(Win->Game().CardCount(), 3);
    QCOMPARE(Cell(0, 0), QStringLiteral("Ann"));
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QStringLiteral("Ann"));
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->text(), QStringLiteral("0"));
    QCOMPARE(Cell(1, 14), QStringLiteral("1250"));
    QCOMPARE(Cell(2, 7), QString());

    const QStringList names = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
    std::vector<int> order;
    for (int turn = 0; turn < 4; ++turn) {
        const int player = Win->Game().CurPlayer();
        order.push_back(player);
        QCOMPARE(Cell(0, 0), names[player]);
        // Player 0 has used Chance by the fourth turn and takes Quintaro then.
        const int row = turn == 3 ? RowTable::kQuintaro : RowTable::kChance;
        std::vector<bool> usedBefore;
        for (int p = 0; p < 3; ++p) {
            usedBefore.push_back(Win->Game().Card(p).GetLine(row).IsUsed());
        }
        ClickRoll();
        SelectRow(row);
        PressEnter();
        // Only the player whose turn it is scored.
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(Win->Game().Card(p).GetLine(row).IsUsed() !=
                         usedBefore[static_cast<std::size_t>(p)],
                     p == player);
        }
        QCOMPARE(Cell(2, RowTable::kTotal), QString::number(Win->Game().Card(player).GetTotal()));
        EndPause();
        // The turn change blanks the boxes and shows the next player's column.
        QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QString());
        QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
        QVERIFY(Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(Die(i)->IsHidden());
        }
    }
    QCOMPARE(order, std::vector<int>({0, 1, 2, 0}));
    QCOMPARE(Cell(0, 0), QStringLiteral("Bob"));
    QCOMPARE(Cell(2, RowTable::kChance),
             QString::number(Win->Game().Card(1).GetLine(15).GetScore()));
}

void TestMainForm::rollCaptionsOverATurn() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    QStringList captions{Named<QPushButton>(QStringLiteral("btnRoll"))->text()};
    for (int click = 0; click < 5; ++click) {
        QVERIFY(Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
        ClickRoll();
        captions << Named<QPushButton>(QStringLiteral("btnRoll"))->text();
    }
    QCOMPARE(captions, QStringList({QStringLiteral("Roll 1"), QStringLiteral("PickUp"),
                                    QStringLiteral("Roll 2"), QStringLiteral("PickUp"),
                                    QStringLiteral("Roll 3"), QStringLiteral("Have To Score")}));
    QVERIFY(!Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
    QCOMPARE(Win->Game().RollPhase(), rpScore);
    QCOMPARE(Win->Game().RollNumber(), 1);
    // The third roll's dice stay on show until the turn changes.
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Die(i)->IsRolled());
    }
    // Scoring during "Have To Score" works and the pause hands on.
    SelectRow(RowTable::kChance);
    PressEnter(Qt::ShiftModifier);
    QVERIFY(Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(),
             QStringLiteral("Have To Score"));
    EndPause();
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
    QVERIFY(Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
}

void TestMainForm::savedDiceKeptOverAPickUp() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")}, 11);
    SoundOff();
    ClickRoll();
    std::vector<std::int32_t> faces;
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Die(i)->isVisible());
        QCOMPARE(Die(i)->x(), 20);
        faces.push_back(Die(i)->GetValue());
    }
    QTest::mouseClick(Die(2), Qt::LeftButton);
    QTest::mouseClick(Die(4), Qt::LeftButton);
    QCOMPARE(Die(2)->x(), 120);
    QCOMPARE(DieView::StateOf(*Die(2)), dsSaved);

    ClickRoll(); // PickUp
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 2"));
    for (int i = 1; i <= 5; ++i) {
        const bool saved = i == 2 || i == 4;
        QCOMPARE(Die(i)->isVisible(), saved);
        QCOMPARE(DieView::StateOf(*Die(i)), saved ? dsSaved : dsHidden);
    }
    // A die brought back after the pick-up is not rolled; it goes at the next pick-up.
    QTest::mouseClick(Die(4), Qt::LeftButton);
    QCOMPARE(DieView::StateOf(*Die(4)), dsRolled);

    ClickRoll(); // Roll 2
    QCOMPARE(Die(2)->GetValue(), faces[1]);
    QCOMPARE(Die(2)->x(), 120);
    QCOMPARE(Die(4)->GetValue(), faces[3]);
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Die(i)->isVisible());
    }
    ClickRoll(); // PickUp: 1, 3, 4 and 5 go, the saved one stays
    QCOMPARE(DieView::StateOf(*Die(4)), dsHidden);
    QCOMPARE(DieView::StateOf(*Die(2)), dsSaved);

    // The turn change brings the saved die back to the Rolled column, hidden.
    SelectRow(RowTable::kChance);
    PressEnter();
    EndPause();
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(DieView::StateOf(*Die(i)), dsHidden);
        QCOMPARE(Die(i)->x(), 20);
    }
}

void TestMainForm::pickUpWithEveryDieSavedDoesNothing() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    ClickRoll();
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseClick(Die(i), Qt::LeftButton);
    }
    ClickRoll();
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("PickUp"));
    QCOMPARE(Win->Game().RollPhase(), rpPickUp);
    QCOMPARE(Win->Game().RollNumber(), 2);
    QTest::mouseClick(Die(3), Qt::LeftButton);
    ClickRoll();
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 2"));
    QCOMPARE(DieView::StateOf(*Die(3)), dsHidden);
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
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    ClickRoll();
    SelectRow(RowTable::kChance);
    GameScene::PressEnter(*Win, static_cast<Qt::KeyboardModifiers>(modifiers),
                          static_cast<Qt::Key>(key));
    QVERIFY(Win->Game().Card(0).GetLine(RowTable::kChance).IsUsed());
    QVERIFY(Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(Win->Game().SelectedRow(), 0);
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
    SET_UP(MakeWindow());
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
        QVERIFY(Named<QTimer>(QStringLiteral("Timer1"))->isActive());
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
    const std::int32_t total = Win->Game().Card(player).GetTotal();
    const bool pauseBefore = Named<QTimer>(QStringLiteral("Timer1"))->isActive();
    const bool rowUsedBefore = Win->Game().Card(player).GetLine(row).IsUsed();

    SelectRow(row);
    GameScene::PressEnter(*Win, Qt::NoModifier, static_cast<Qt::Key>(key));
    QCOMPARE(Win->Game().Card(player).GetTotal(), total);
    QCOMPARE(Win->Game().Card(player).GetLine(row).IsUsed(), rowUsedBefore);
    QCOMPARE(Named<QTimer>(QStringLiteral("Timer1"))->isActive(), pauseBefore);
    QCOMPARE(Win->Game().SelectedRow(), row);
    QCOMPARE(Errors, QStringList());

    // The pause still hands the turn on exactly once.
    if (pauseBefore) {
        EndPause();
        QCOMPARE(Win->Game().CurPlayer(), 1);
        QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    }
}

// ---- New Game -------------------------------------------------------------------

void TestMainForm::newGameDuringThePause() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    SoundOff();
    ClickRoll();
    QTest::mouseClick(Die(1), Qt::LeftButton);
    SelectRow(RowTable::kChance);
    PressEnter();
    QVERIFY(Named<QTimer>(QStringLiteral("Timer1"))->isActive());

    // While the dialog is open the old game is gone and its pause with it.
    bool checked = false;
    QTimer::singleShot(0, this, [this, &checked] {
        QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(!Win->Game().GameActive());
        QCOMPARE(Win->Game().CardCount(), 0);
        QVERIFY(SelectedPlayers.empty());
        QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
        QVERIFY(!Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(DieView::StateOf(*Die(i)), dsHidden);
            QCOMPARE(Die(i)->x(), 20);
        }
        QCOMPARE(Cell(2, RowTable::kTotal), QString());
        QCOMPARE(Cell(0, 0), QString());
        checked = true;
    });
    NewGame({QStringLiteral("Cy"), QStringLiteral("Dee"), QStringLiteral("Ann")});
    QVERIFY(checked);

    // The new game starts with its first player, in list order, and no tick is due.
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(Win->Game().CardCount(), 3);
    QCOMPARE(Win->Game().CurPlayer(), 0);
    QCOMPARE(Win->Game().Card(0).GetPlayerName(), std::string("Ann"));
    QCOMPARE(Win->Game().Card(1).GetPlayerName(), std::string("Cy"));
    QCOMPARE(Win->Game().Card(0).GetTotal(), 0);
    QCOMPARE(Cell(0, 0), QStringLiteral("Ann"));
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
    QVERIFY(Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
    QCOMPARE(Win->Game().SelectedRow(), 0);
    // Enter before any selection scores nothing.
    ClickRoll();
    PressEnter();
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(Win->Game().Card(0).GetTotal(), 0);
}

void TestMainForm::newGameWithNobodyPickedTearsDown() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    SoundOff();
    ClickRoll();
    QTest::mouseClick(Die(2), Qt::LeftButton);
    QTest::mouseClick(Die(5), Qt::LeftButton);
    NewGame({});

    // Torn down: everything still on show, nothing of the old game left.
    QVERIFY(!Win->Game().GameActive());
    QCOMPARE(Win->Game().CardCount(), 0);
    QVERIFY(Named<QWidget>(QStringLiteral("pnlDicePanel"))->isVisible());
    QVERIFY(Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->isVisible());
    QVERIFY(Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->isEnabled());
    QVERIFY(Named<QWidget>(QStringLiteral("sbRoll"))->isVisible());
    QVERIFY(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->isVisible());
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
    QVERIFY(!Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(DieView::StateOf(*Die(i)), dsHidden);
        QCOMPARE(Die(i)->x(), 20);
    }
    QCOMPARE(Cell(0, 1), QStringLiteral("Ones"));
    QCOMPARE(Cell(1, 1), QStringLiteral("5"));
    QCOMPARE(Cell(2, 0), QStringLiteral("Actual"));
    QCOMPARE(Cell(0, 0), QString());
    QCOMPARE(Cell(2, RowTable::kTotal), QString());
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QString());
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->text(), QString());

    // No game: Enter scores nothing and the browser shows nothing.
    SelectRow(RowTable::kChance);
    PressEnter();
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    QTest::mouseClick(Named<QToolButton>(QStringLiteral("sbRollDown")), Qt::LeftButton);
    QTest::mouseClick(Named<QToolButton>(QStringLiteral("sbRollUp")), Qt::LeftButton);
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QString());
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->text(), QString());
    QCOMPARE(Errors, QStringList());

    // The next New Game sets up without a second teardown.
    NewGame({QStringLiteral("Bob")});
    QVERIFY(Win->Game().GameActive());
    QCOMPARE(Win->Game().CardCount(), 1);
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QStringLiteral("Bob"));
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
    QVERIFY(Named<QPushButton>(QStringLiteral("btnRoll"))->isEnabled());
}

void TestMainForm::browserStepsWithoutWrapping() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    SoundOff();
    QStringList shown;
    const auto step = [&](QToolButton *arrow) {
        QTest::mouseClick(arrow, Qt::LeftButton);
        shown << Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text() + QLatin1Char('=') +
                     Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->text();
    };
    step(Named<QToolButton>(QStringLiteral("sbRollUp")));
    step(Named<QToolButton>(QStringLiteral("sbRollDown")));
    step(Named<QToolButton>(QStringLiteral("sbRollDown")));
    step(Named<QToolButton>(QStringLiteral("sbRollDown")));
    QCOMPARE(shown, QStringList({QStringLiteral("Ann=0"), QStringLiteral("Bob=0"),
                                 QStringLiteral("Cy=0"), QStringLiteral("Cy=0")}));
    QCOMPARE(Win->Game().ViewPlayer(), 2);

    // The boxes keep the total of the click; the turn change blanks them; the next
    // click starts from the player shown last.
    step(Named<QToolButton>(QStringLiteral("sbRollUp")));
    step(Named<QToolButton>(QStringLiteral("sbRollUp")));
    ClickRoll();
    SelectRow(RowTable::kChance);
    PressEnter();
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtScoreRoll"))->text(), QStringLiteral("0"));
    EndPause();
    QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QString());
    step(Named<QToolButton>(QStringLiteral("sbRollUp")));
    QCOMPARE(shown.back(),
             QStringLiteral("Ann=") + QString::number(Win->Game().Card(0).GetTotal()));
    QVERIFY(Win->Game().Card(0).GetTotal() > 0);
}

// ---- Cues that cannot be played -------------------------------------------------

// A name in any script shows as its text in the grid's name cell and in the browser's
// box, and a name too long for the box shows its start, as New Game and the browser
// leave it.
void TestMainForm::namesShownFromTheirStart_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Cyrillic") << QString::fromUtf8("Дмитрий");
    QTest::newRow("long, latin-1") << QStringLiteral("Anne-Sophie Lefebvre-Moreaux");
    QTest::newRow("long, UTF-8") << QString::fromUtf8("Ярослава Конста");
}

void TestMainForm::namesShownFromTheirStart() {
    QFETCH(QString, name);
    SET_UP(MakeWindow());
    SET_UP(NewGame({name, QStringLiteral("Bob")}));
    auto *box = Named<QLineEdit>(QStringLiteral("edtNameRoll"));
    // The box scrolls its text as it paints; the cursor's place then tells which part of
    // the text is in view.
    const auto startInView = [box] {
        box->grab();
        const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return box->cursorPosition() == 0 && cursor.left() < box->width() / 4;
    };
    QCOMPARE(Cell(0, 0), name);
    QCOMPARE(box->text(), name);
    QVERIFY(startInView());
    QTest::mouseClick(Named<QToolButton>(QStringLiteral("sbRollDown")), Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("Bob"));
    QTest::mouseClick(Named<QToolButton>(QStringLiteral("sbRollUp")), Qt::LeftButton);
    QCOMPARE(box->text(), name);
    QVERIFY(startInView());
}

void TestMainForm::rollCueMissingStopsTheRoll() {
    SET_UP(MakeWindow({QStringLiteral("dice.wav")}));
    NewGame({QStringLiteral("Ann")});
    ClickRoll();
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Errors.front(), kNoRollCue);
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("Roll 1"));
    QCOMPARE(Win->Game().RollPhase(), rpRoll);
    QCOMPARE(Win->Game().RollNumber(), 1);
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Die(i)->IsHidden());
    }
    // Nothing was rolled, so nothing may be scored yet.
    SelectRow(RowTable::kChance);
    PressEnter();
    QVERIFY(!Named<QTimer>(QStringLiteral("Timer1"))->isActive());

    SoundOff();
    ClickRoll();
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->text(), QStringLiteral("PickUp"));
    QVERIFY(Die(1)->IsRolled());
}

// The score stands, the error is shown, and the rest of the turn runs as usual.
void TestMainForm::scoreCueMissingTurnGoesOn() {
    SET_UP(MakeWindow({QStringLiteral("ding.wav")}));
    NewGame({QStringLiteral("Ann"), QStringLiteral("Bob")});
    SoundOff();
    ClickRoll();
    Named<QAction>(QStringLiteral("miToggleSound"))->trigger();
    QVERIFY(Named<TSoundCues>(QStringLiteral("mpPlayer"))->SoundOn());
    SelectRow(RowTable::kChance);
    PressEnter();
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Errors.front(), kNoScoreCue);
    QVERIFY(Win->Game().Card(0).GetLine(RowTable::kChance).IsUsed());
    QCOMPARE(Cell(2, RowTable::kChance),
             QString::number(Win->Game().Card(0).GetLine(RowTable::kChance).GetScore()));
    QCOMPARE(Win->Game().SelectedRow(), 0);
    QCOMPARE(Named<TStringGrid>(QStringLiteral("sgScoreDisplay"))->currentRow(), 0);
    QVERIFY(Named<QTimer>(QStringLiteral("Timer1"))->isActive());
    EndPause();
    QCOMPARE(Win->Game().CurPlayer(), 1);
}

// ---- Dialogs and Exit -----------------------------------------------------------

void TestMainForm::scoresAndAboutShownModally_data() {
    QTest::addColumn<bool>("about");
    QTest::newRow("Help, About...") << true;
    QTest::newRow("Scores, Display") << false;
}

void TestMainForm::scoresAndAboutShownModally() {
    QFETCH(bool, about);
    SET_UP(MakeWindow());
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
    (about ? Named<QAction>(QStringLiteral("miHelpAbout"))
           : Named<QAction>(QStringLiteral("miScoresDisplay")))
        ->trigger();
    QCOMPARE(seen, static_cast<QWidget *>(expected));
    QVERIFY(!expected->isVisible());
    QCOMPARE(Errors, QStringList());
}

void TestMainForm::exitEndsTheLoopWithoutWriting() {
    SET_UP(MakeWindow());
    NewGame({QStringLiteral("Ann")});
    SoundOff();
    PlayTurn(RowTable::kChance);
    ClickRoll();
    QTimer::singleShot(0, this, [this] { Named<QAction>(QStringLiteral("Exit1"))->trigger(); });
    // A safety net: a loop that Exit fails to end is ended with another code.
    QTimer::singleShot(10000, this, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(StoredHighScore("Ann"), std::optional<std::int32_t>(0));
}

void TestMainForm::beforeTheGridIsMade_data() {
    QTest::addColumn<TBeforeGrid>("operation");
    QTest::addColumn<bool>("makesTheGrid");
    QTest::newRow("ClearActualColumn") << TBeforeGrid::ClearActualColumn << false;
    QTest::newRow("the grid's key handler") << TBeforeGrid::EnterHandler << true;
    QTest::newRow("a turn timer tick") << TBeforeGrid::TurnTick << false;
    QTest::newRow("the browser arrows") << TBeforeGrid::Browser << false;
    QTest::newRow("New Game with nobody picked") << TBeforeGrid::NewGameNobody << false;
}

// The grid is made at its first need. Whatever reaches for it before then works, makes
// it only when it has to write or paint into it, and the first game is set up as usual.
void TestMainForm::beforeTheGridIsMade() {
    QFETCH(TBeforeGrid, operation);
    QFETCH(bool, makesTheGrid);
    SET_UP(MakeWindow());
    const auto grid = [this] { return GameScene::Grid(*Win); };
    QVERIFY(!grid());
    Named<QLineEdit>(QStringLiteral("edtNameRoll"))->setText(QStringLiteral("x"));
    switch (operation) {
    case TBeforeGrid::ClearActualColumn:
        Win->ClearActualColumn();
        QCOMPARE(Named<QLineEdit>(QStringLiteral("edtNameRoll"))->text(), QString());
        break;
    case TBeforeGrid::EnterHandler:
        Win->sgScoreDisplayKeyDown(Qt::Key_Return, Qt::NoModifier);
        break;
    case TBeforeGrid::TurnTick:
        QVERIFY(QMetaObject::invokeMethod(Named<QTimer>(QStringLiteral("Timer1")), "timeout",
                                          Qt::DirectConnection));
        break;
    case TBeforeGrid::Browser:
        QTest::mouseClick(Named<QToolButton>(QStringLiteral("sbRollDown")), Qt::LeftButton);
        QTest::mouseClick(Named<QToolButton>(QStringLiteral("sbRollUp")), Qt::LeftButton);
        break;
    case TBeforeGrid::NewGameNobody:
        NewGame({});
        break;
    }
    QCOMPARE(Errors, QStringList());
    QCOMPARE(grid() != nullptr, makesTheGrid);
    if (grid()) {
        QVERIFY(!grid()->isVisible());
        QVERIFY(!grid()->isEnabled());
    }

    NewGame({QStringLiteral("Ann")});
    QVERIFY(grid());
    QVERIFY(grid()->isVisible());
    QVERIFY(grid()->isEnabled());
    QCOMPARE(Cell(0, 0), QStringLiteral("Ann"));
    QCOMPARE(Cell(0, RowTable::kTotal), QStringLiteral("TOTAL"));
    QCOMPARE(Cell(1, RowTable::kTotal), QStringLiteral("1355"));
    QCOMPARE(Cell(2, 0), QStringLiteral("Actual"));
    QCOMPARE(grid()->columnWidth(1), 40);
    QCOMPARE(grid()->columnWidth(2), 50);
    // Made late, it still follows the Roll button in the tab order.
    QCOMPARE(Named<QPushButton>(QStringLiteral("btnRoll"))->nextInFocusChain(), grid());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
