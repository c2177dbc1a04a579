// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The dialogs on a real desktop: a private Xvfb on a 1366 x 768 laptop screen with a
// window manager (openbox), the test itself a client of it, and a second program's
// window beside the game's. Run with "--other-program" this file's program is that
// second program: one plain window and nothing else.
#include "About.h"
#include "ErrorBox.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RosterBytes.h"
#include "XSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <cstdio>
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
        // The frame is known once the window manager has framed the window, and its place
        // once the frame has stopped moving: the window manager may place it after that.
        QTRY_VERIFY_WITH_TIMEOUT(dlg->frameGeometry().size() != dlg->size(), 30000);
        QRect last = dlg->frameGeometry();
        for (int steady = 0, polls = 0; steady < 4 && polls < 600; ++polls) {
            QTest::qWait(50);
            const QRect now = dlg->frameGeometry();
            steady = now == last ? steady + 1 : 0;
            last = now;
        }
        const QRect area = dlg->screen()->availableGeometry();
        QVERIFY2(area.contains(dlg->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(dlg->frameGeometry().x())
                                .arg(dlg->frameGeometry().y())
                                .arg(dlg->frameGeometry().width())
                                .arg(dlg->frameGeometry().height())));
        for (const QPushButton *button : dlg->findChildren<QPushButton *>()) {
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(area.contains(place), qPrintable(button->objectName()));
        }
        if (!designed.isNull()) {
            QCOMPARE(dlg->frameGeometry().topLeft() == designed, fits);
        }
        QCOMPARE(Messages, QStringList{});
    }
};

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
