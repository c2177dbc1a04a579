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
#include "XSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Asks the window manager to activate the window, as a click on it or a task bar does.
bool Activate(WId window) {
    return !Tool(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QString::number(window),
                  QStringLiteral("getactivewindow")})
                .isEmpty();
}

// The X server and the window manager the test runs on. They are started before the
// application object exists (it connects to the display when it is made), so with the
// plain POSIX calls; both die with the test.
struct TDesktop {
    pid_t Server = -1;
    pid_t Manager = -1;
    std::string Error;

    static pid_t Spawn(const std::vector<std::string> &argv, int keepFd) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            if (keepFd < 0) {
                dup2(devnull, STDERR_FILENO);
            }
            std::vector<char *> args;
            for (const std::string &a : argv) {
                args.push_back(const_cast<char *>(a.c_str()));
            }
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid;
    }

    bool Start(const char *size) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            Error = "no pipe";
            return false;
        }
        // -displayfd: the server takes the first free display number and writes it
        // there once it accepts clients.
        Server = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                        std::string(size) + "x24", "-nolisten", "tcp"},
                       pipeFds[1]);
        close(pipeFds[1]);
        std::string number;
        char c = 0;
        pollfd wait{pipeFds[0], POLLIN, 0};
        while (poll(&wait, 1, 20000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(pipeFds[0]);
        if (number.empty()) {
            Error = "Xvfb did not come up";
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        Manager = Spawn({"openbox"}, -1);
        // The window manager is there once it has named itself on the root window.
        for (int i = 0; i < 100; ++i) {
            if (FILE *out = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r")) {
                char line[256] = {};
                const bool named = std::fgets(line, sizeof line, out) != nullptr &&
                                   std::strstr(line, "window id") != nullptr;
                pclose(out);
                if (named) {
                    return true;
                }
            }
            usleep(100000);
        }
        Error = "openbox did not come up";
        return false;
    }

    ~TDesktop() {
        for (const pid_t pid : {Manager, Server}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
};

int OtherProgram(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(kOtherTitle);
    window.setGeometry(700, 100, 300, 200);
    window.show();
    return QApplication::exec();
}

} // namespace

class TestDialogDesktop : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    QString OldFolder;
    QStringList Messages;

private Q_SLOTS:
    void init() {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        OldFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Folder->path()));
        Messages.clear();
        ErrorBox::SetHook([this](const QString &m) { Messages << m; });
    }
    void cleanup() {
        ErrorBox::SetHook({});
        QDir::setCurrent(OldFolder);
        Folder.reset();
    }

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
        // The frame is known once the window manager has framed the window.
        QTRY_VERIFY_WITH_TIMEOUT(dlg->frameGeometry().size() != dlg->size(), 10000);
        QTest::qWait(200);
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
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed\n", tool);
            return 1;
        }
    }
    TDesktop desktop;
    if (!desktop.Start("1366x768")) {
        std::fprintf(stderr, "%s\n", desktop.Error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestDialogDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogdesktop.moc"
