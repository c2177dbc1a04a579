// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The dialogs on a real desktop: a private Xvfb on a 1366 x 768 laptop screen with a
// window manager (openbox), the test itself a client of it, and a second program's
// window beside the game's. Run with "--other-program" this file's program is that
// second program: one plain window and nothing else.
#include "About.h"
#include "ErrorBox.h"
#include "GameFolder.h"
#include "GameScene.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RosterBytes.h"
#include "XSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr const char *kOtherProgramFlag = "--other-program";
const QString kOtherTitle = QStringLiteral("Another program");

// Runs a desktop tool; its standard output, or an empty string when it failed.
QString Tool(const QString &program, const QStringList &args, int timeoutMs = 10000) {
    QProcess process;
    DieWithParent(process);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Runs a desktop tool that says nothing; whether it did what it was asked.
bool Succeeds(const QString &program, const QStringList &args) {
    QProcess process;
    DieWithParent(process);
    process.start(program, args);
    const bool done = process.waitForFinished(10000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done) {
        process.kill();
        process.waitForFinished(1000);
    }
    return done;
}

// Asks the window manager to activate the window, as a click on it or a task bar does;
// the caller waits for the activation it expects. A request the window manager was not
// ready to take (the window just framed, the active window changing hands) is made
// again until it is taken.
bool Activate(WId window) {
    QProcess process;
    DieWithParent(process);
    QElapsedTimer clock;
    clock.start();
    do {
        process.start(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QString::number(window)});
        if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        process.kill();
        process.waitForFinished(1000);
        QTest::qWait(50);
    } while (clock.elapsed() < 10000);
    return false;
}

// The window's frame on the screen as the X server has it: the window's place and size
// widened by the frame the window manager reports (_NET_FRAME_EXTENTS: left, right, top,
// bottom); invalid while the window manager has not framed the window.
QRect FrameOnScreen(const QWidget &window) {
    const QString said =
        Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                       QStringLiteral("_NET_FRAME_EXTENTS")});
    const int equals = said.indexOf(QLatin1Char('='));
    const QStringList sides = said.mid(equals + 1).split(QLatin1Char(','));
    if (equals < 0 || sides.size() != 4) {
        return QRect();
    }
    int extent[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        extent[i] = sides[i].trimmed().toInt(&ok);
        if (!ok) {
            return QRect();
        }
    }
    return window.geometry().adjusted(-extent[0], -extent[2], extent[1], extent[3]);
}

// What a window asks of the window manager's frame: the Motif hints (functions and
// decorations) and the size hints, as xprop reads them from the window itself.
struct TFrameHints {
    bool Motif = false;
    quint32 Functions = 0;
    quint32 Decorations = 0;
    QSize Minimum;
    QSize Maximum;
    QString Text;
};

// The Motif bits: a frame offers minimise and maximise only with these.
constexpr quint32 kFuncAll = 0x1;
constexpr quint32 kFuncMinimize = 0x8;
constexpr quint32 kFuncMaximize = 0x10;
constexpr quint32 kFuncClose = 0x20;
constexpr quint32 kDecorAll = 0x1;
constexpr quint32 kDecorMinimize = 0x20;
constexpr quint32 kDecorMaximize = 0x40;

TFrameHints FrameHints(WId window) {
    TFrameHints hints;
    hints.Text = Tool(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(window),
                       QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("WM_NORMAL_HINTS")});
    const QRegularExpressionMatch motif =
        QRegularExpression(QStringLiteral("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = "
                                          "(0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)"))
            .match(hints.Text);
    if (motif.hasMatch()) {
        const quint32 flags = motif.captured(1).toUInt(nullptr, 16);
        hints.Motif = true;
        // Without its flag bit a field means "everything".
        hints.Functions = (flags & 0x1) ? motif.captured(2).toUInt(nullptr, 16) : kFuncAll;
        hints.Decorations = (flags & 0x2) ? motif.captured(3).toUInt(nullptr, 16) : kDecorAll;
    }
    const auto size = [&hints](const char *which) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("program specified %1 size: (\\d+) by (\\d+)")
                                   .arg(QLatin1String(which)))
                .match(hints.Text);
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    };
    hints.Minimum = size("minimum");
    hints.Maximum = size("maximum");
    return hints;
}

// Runs `open`, which shows a modal box and returns when it is answered, and reads the
// box's hints while it is up; the box is then closed.
TFrameHints HintsOfModalBox(const std::function<void()> &open) {
    TFrameHints hints;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&look, &hints] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() ||
            !box->windowHandle()->isExposed()) {
            return;
        }
        look.stop();
        hints = FrameHints(box->winId());
        box->done(0);
    });
    look.start();
    open();
    return hints;
}

int OtherProgram(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(kOtherTitle);
    window.setGeometry(700, 100, 300, 200);
    window.show();
    return QApplication::exec();
}

} // namespace

class TestDialogDesktop : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(BeginCase()); }
    void cleanup() { EndCase(); }

    // With the roster gone while the player dialog is open, the dialog's activation
    // reports it. Switching to another program and back is no activation of the
    // dialog; coming back to it from another of the game's windows is one.
    void activationFromWithinTheProgramOnly_data() {
        QTest::addColumn<bool>("otherProgram");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("back from another program") << true << QStringList{};
        QTest::newRow("back from another window of the game")
            << false << QStringList{"File not found"};
    }
    void activationFromWithinTheProgramOnly() {
        QFETCH(bool, otherProgram);
        QFETCH(QStringList, messages);
        TfrmPlayerEntry dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg, 10000));
        QCOMPARE(Messages, QStringList{});
        QVERIFY(QFile::remove(QStringLiteral("PlayRec.inf")));

        QProcess other;
        QWidget gameWindow;
        DieWithParent(other);
        if (otherProgram) {
            other.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kOtherProgramFlag)});
            QVERIFY(other.waitForStarted(10000));
            const QString found =
                Tool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                      QLatin1Char('^') + kOtherTitle + QLatin1Char('$')});
            QVERIFY2(!found.isEmpty(), "the other program's window did not come up");
            QVERIFY(Activate(found.section(QLatin1Char('\n'), 0, 0).toULongLong()));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == nullptr, 10000);
        } else {
            gameWindow.setWindowTitle(QStringLiteral("Quintaro"));
            gameWindow.setGeometry(700, 100, 300, 200);
            gameWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&gameWindow, 10000));
            QVERIFY(Activate(gameWindow.winId()));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &gameWindow, 10000);
        }
        QCOMPARE(Messages, QStringList{});

        QVERIFY(Activate(dlg.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &dlg, 10000);
        QTest::qWait(300);
        QCOMPARE(Messages, messages);

        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(5000);
        }
    }

    // The game's fixed windows cannot be resized, and minimising one that is modal would
    // hide the whole game: each asks its frame for a close box only, no minimise or
    // maximise box, and for one size, its own.
    void onlyACloseBox_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("Players") << "Players";
        QTest::newRow("Player Scores") << "Player Scores";
        QTest::newRow("About Quintaro") << "About Quintaro";
        QTest::newRow("error box") << "error box";
        QTest::newRow("Ok, game is over") << "Ok, game is over";
        QTest::newRow("runtime error box") << "runtime error box";
    }
    void onlyACloseBox() {
        QFETCH(QString, window);
        TFrameHints hints;
        if (window == QLatin1String("error box")) {
            ErrorBox::SetHook({});
            hints = HintsOfModalBox([] { ErrorBox::Show(QStringLiteral("File not found")); });
        } else if (window == QLatin1String("Ok, game is over")) {
            SET_UP(hints = HintsOfGameOver());
        } else if (window == QLatin1String("runtime error box")) {
            SET_UP(hints = HintsOfRuntimeError());
        } else {
            QFile roster(QStringLiteral("PlayRec.inf"));
            QVERIFY(roster.open(QIODevice::WriteOnly));
            roster.close();
            std::unique_ptr<QDialog> dlg;
            if (window == QLatin1String("Players")) {
                dlg = std::make_unique<TfrmPlayerEntry>();
            } else if (window == QLatin1String("About Quintaro")) {
                dlg = std::make_unique<TfrmAboutQuintaro>();
            } else {
                dlg = std::make_unique<TfrmPlayerScores>();
            }
            dlg->show();
            QVERIFY(QTest::qWaitForWindowExposed(dlg.get(), 10000));
            hints = FrameHints(dlg->winId());
        }
        QVERIFY2(hints.Motif, qPrintable(hints.Text));
        QVERIFY2(!(hints.Functions & kFuncAll), qPrintable(hints.Text));
        QVERIFY2(!(hints.Decorations & kDecorAll), qPrintable(hints.Text));
        QCOMPARE(hints.Functions & (kFuncMinimize | kFuncMaximize | kFuncClose), kFuncClose);
        QCOMPARE(hints.Decorations & (kDecorMinimize | kDecorMaximize), 0u);
        QVERIFY2(hints.Minimum.isValid(), qPrintable(hints.Text));
        QCOMPARE(hints.Maximum, hints.Minimum);
    }

    // On a 1366 x 768 screen each dialog lies wholly inside the available area: the
    // player dialog is moved up so that "Done" is well inside it; About, which fits,
    // stands at its designed place; the high-score table is placed by the window
    // system, inside the area too.
    void dialogsInsideTheScreen_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QPoint>("designed");
        QTest::addColumn<bool>("fits");
        QTest::newRow("Players") << 0 << QPoint(269, 397) << false;
        QTest::newRow("About Quintaro") << 1 << QPoint(384, 387) << true;
        QTest::newRow("Player Scores") << 2 << QPoint() << true;
    }
    void dialogsInsideTheScreen() {
        QFETCH(int, which);
        QFETCH(QPoint, designed);
        QFETCH(bool, fits);
        QFile roster(QStringLiteral("PlayRec.inf"));
        QVERIFY(roster.open(QIODevice::WriteOnly));
        roster.close();
        QWidget main;
        main.setGeometry(292, 261, 384, 497);
        std::unique_ptr<QDialog> dlg;
        switch (which) {
        case 0:
            dlg = std::make_unique<TfrmPlayerEntry>(&main);
            break;
        case 1:
            dlg = std::make_unique<TfrmAboutQuintaro>(&main);
            break;
        default:
            dlg = std::make_unique<TfrmPlayerScores>(&main);
            break;
        }
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get(), 10000));
        // The frame as the X server has it, once the window manager has framed the window
        // and the frame has stopped moving (the window manager may place it after that).
        // Read from the server, not from Qt, whose copy of the frame's size is taken
        // once and may be taken before the window manager has framed the window.
        QRect frame;
        QRect last;
        for (int steady = 0, polls = 0; steady < 4 && polls < 1200; ++polls) {
            QTest::qWait(50);
            frame = FrameOnScreen(*dlg);
            steady = frame.isValid() && frame == last ? steady + 1 : 0;
            last = frame;
        }
        QVERIFY2(frame.isValid() && frame.size() != dlg->size(),
                 "the window manager did not frame the dialog");
        const QRect area = dlg->screen()->availableGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        for (const QPushButton *button : dlg->findChildren<QPushButton *>()) {
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(area.contains(place), qPrintable(button->objectName()));
        }
        if (!designed.isNull()) {
            QCOMPARE(frame.topLeft() == designed, fits);
        }
        QCOMPARE(Messages, QStringList{});
    }

    // A dialog of the game that the player minimised takes the game with it, and comes
    // back, with the keyboard on it, when the player returns to the game's main window: by
    // the window manager's own switcher (Alt+Tab) or as a task bar's click asks for it.
    void minimisedDialogComesBack_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("switcher"); // Alt+Tab, or a request to activate the window
        for (const char *dialog : {"Players", "About Quintaro", "Player Scores", "error box"}) {
            QTest::addRow("%s, Alt+Tab", dialog) << dialog << true;
            QTest::addRow("%s, task bar", dialog) << dialog << false;
        }
    }
    void minimisedDialogComesBack() {
        QFETCH(QString, dialog);
        QFETCH(bool, switcher);
        SET_UP(MinimiseAndReturn(dialog, switcher));
    }

private:
    void MinimiseAndReturn(const QString &dialog, bool switcher);
    // A game of one player played to its end; the hints of the box that ends it.
    TFrameHints HintsOfGameOver();
    // The real program started without its face pictures; the hints of its error box.
    TFrameHints HintsOfRuntimeError();
};

TFrameHints TestDialogDesktop::HintsOfGameOver() {
    GameFolder::TGame game;
    game.Prepare();
    TFrameHints hints;
    [&] {
        SET_UP(game.SetUp(GameFolder::TDialogs::PlayerOnly, GameFolder::kCueFiles));
        game.Win->show();
        QVERIFY(QTest::qWaitForWindowExposed(game.Win.get(), 10000));
        // Sound off: no cue files here.
        SET_UP(GameScene::NewGame(*game.Win, {QStringLiteral("Ann")}));
        QVERIFY(game.Win->Game().GameActive());
        SET_UP(GameScene::PlayToEnd(*game.Win,
                                    [&hints](bool last, const std::function<void()> &score) {
                                        if (last) {
                                            hints = HintsOfModalBox(score);
                                        } else {
                                            score();
                                        }
                                    }));
        QVERIFY(game.Win->Game().GameOver());
        QCOMPARE(game.Errors, QStringList());
    }();
    game.TearDown();
    return hints;
}

void TestDialogDesktop::MinimiseAndReturn(const QString &dialog, bool switcher) {
    GameFolder::TGame game;
    game.Prepare();
    TXClient client(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    bool back = false;
    [&] {
        QVERIFY(client.IsConnected());
        SET_UP(game.SetUp(GameFolder::TDialogs::All, GameFolder::kCueFiles));
        TfrmNuboMain &win = *game.Win;
        win.show();
        QVERIFY(QTest::qWaitForWindowActive(&win, 10000));
        QTimer::singleShot(0, &win, [&] {
            [&] {
                QWidget *modal = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((modal = QApplication::activeModalWidget()) &&
                                             QApplication::activeWindow() == modal,
                                         10000);
                QCOMPARE(modal->windowTitle(), dialog == QLatin1String("error box")
                                                   ? ErrorBox::ApplicationTitle()
                                                   : dialog);
                const auto id = static_cast<std::uint32_t>(modal->winId());
                const auto main = static_cast<std::uint32_t>(win.winId());
                client.Minimize(id);
                // The game goes as one: the main window, which waits for the dialog, too.
                QTRY_VERIFY_WITH_TIMEOUT(client.IsMinimized(id) && client.IsMinimized(main), 10000);
                if (switcher) {
                    // The window manager may miss a switch pressed while it is still busy
                    // with the minimising (a loaded machine): the keys are pressed again
                    // while neither window has come back, never once one has.
                    for (int press = 0; press < 5; ++press) {
                        QVERIFY(Succeeds(QStringLiteral("xdotool"),
                                         {QStringLiteral("key"), QStringLiteral("alt+Tab")}));
                        if (QTest::qWaitFor(
                                [&] {
                                    return !client.IsMinimized(id) || !client.IsMinimized(main);
                                },
                                3000)) {
                            break;
                        }
                    }
                } else {
                    QVERIFY(Activate(main));
                }
                QTRY_VERIFY_WITH_TIMEOUT(!client.IsMinimized(id), 10000);
                QTRY_VERIFY_WITH_TIMEOUT(!client.IsMinimized(main), 10000);
                QTRY_COMPARE_WITH_TIMEOUT(client.ActiveWindow(), id, 10000);
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), modal, 10000);
                back = true;
            }();
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        if (dialog == QLatin1String("Players")) {
            win.NewGame1Click();
        } else if (dialog == QLatin1String("About Quintaro")) {
            win.miHelpAboutClick();
        } else if (dialog == QLatin1String("Player Scores")) {
            win.miScoresDisplayClick();
        } else {
            ErrorBox::SetHook({});
            ErrorBox::Show(QStringLiteral("File not found"));
        }
    }();
    game.TearDown();
    QVERIFY(back);
}

TFrameHints TestDialogDesktop::HintsOfRuntimeError() {
    TFrameHints hints;
    // A copy of the program in a folder of its own: beside the built program it would find
    // the shipped faces.
    QTemporaryDir empty;
    const QString copy = empty.filePath(QStringLiteral("quintaro"));
    QProcess program;
    DieWithParent(program);
    program.setWorkingDirectory(empty.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    [&] {
        QVERIFY(QFile::copy(QStringLiteral(QUINTARO_GAME), copy));
        program.start(copy, {});
        QVERIFY(program.waitForStarted(10000));
        const QString found = Tool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--pid"), QString::number(program.processId()),
                                    QStringLiteral("--name"), QStringLiteral("^Error$")},
                                   60000);
        QVERIFY2(!found.isEmpty(), "the runtime error box did not come up");
        hints = FrameHints(found.section(QLatin1Char('\n'), 0, 0).toULongLong());
    }();
    program.kill();
    program.waitForFinished(10000);
    return hints;
}

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], kOtherProgramFlag) == 0) {
        return OtherProgram(argc, argv);
    }
    for (const char *tool : {"Xvfb", "openbox", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed\n", tool);
            return 1;
        }
    }
    // The X server and the window manager the test runs on, started before the
    // application object exists: it connects to the display when it is made.
    TXvfb desktop;
    QString error;
    if (!desktop.Start(&error, QStringLiteral("1366x768"), true)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", desktop.Display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestDialogDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogdesktop.moc"
