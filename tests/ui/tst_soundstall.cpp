// Quintaro - a dice game. MIT licence, see LICENSE.
// An output device that stalls: OpenAL plays through ALSA into a file plugin whose file
// is a pipe that nobody reads, or that nobody even opens, so the writes, or the opening,
// block for good. The game runs as a child process (this program again): it rolls, and
// once the output is stuck it rolls again and then closes. Its window must have answered
// throughout, and the process must end at once, not when the device gives up.
#include "Controls.h"
#include "DataFileNames.h"
#include "Die.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "PlayerForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set in the child's environment: run as the game, not as the test.
constexpr char kChildVariable[] = "QUINTARO_STALL_CHILD";
// Generous: a sanitizer build on a loaded machine starts slowly.
constexpr int kWaitMs = 60000;
// What the window may take to answer: it answers at once, unless something holds its
// thread, as the stalled device would if it were reached from there.
constexpr int kAnswerMs = 20000;
// What ending the process may take at most. The game ends within a fraction of a
// second; a game that waits for the stalled device takes many seconds or never ends.
constexpr int kExitBoundMs = 5000;

// The child: the game window in the current folder and a game for one player. It
// rolls and says "rolled"; when the test writes a line to it, the window answers it
// from its event loop, rolls again (PickUp, Roll 2: a second cue into the stalled
// output) and says "answered"; at the next line it closes the window and ends.
int RunChild() {
    QStringList errors;
    ErrorBox::SetHook([&errors](const QString &message) { errors << message; });
    int result = 1;
    ErrorBox::Guard([&] {
        FaceBitmaps::Load();
        {
            TfrmNuboMain window;
            window.SetDialogs(nullptr, nullptr, nullptr);
            window.show();
            SelectedPlayers = {"Kay"};
            auto *newGame = Controls::Find<QAction>(window, QStringLiteral("NewGame1"));
            auto *roll = Controls::Find<QPushButton>(window, QStringLiteral("btnRoll"));
            if (!newGame || !roll) {
                throw std::runtime_error("the window has no NewGame1 or btnRoll");
            }
            newGame->trigger();
            roll->click();
            std::printf("rolled: %s\n", roll->text().toLocal8Bit().constData());
            std::fflush(stdout);

            int lines = 0;
            QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
            QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
                char buffer[64];
                if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || ++lines > 1) {
                    window.close();
                    return;
                }
                roll->click(); // PickUp
                roll->click(); // the second roll, with its cue
                std::printf("answered: %s\n", roll->text().toLocal8Bit().constData());
                std::fflush(stdout);
            });
            QApplication::exec();
            result = 0;
        }
        FaceBitmaps::Free();
    });
    for (const QString &e : errors) {
        std::printf("error: %s\n", e.toLocal8Bit().constData());
    }
    std::fflush(stdout);
    ErrorBox::SetHook({});
    return result;
}

// Whether a thread of the process is blocked on a pipe: writing into a full one, or
// opening one that nobody opens for reading.
bool BlockedOnPipe(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(tid + QStringLiteral("/wchan")));
        if (!wchan.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The kernel's names: (anon_)pipe_write, wait_for_partner (in fifo_open).
        const QByteArray where = wchan.readAll().trimmed();
        if (where.endsWith("pipe_write") || where == "wait_for_partner") {
            return true;
        }
    }
    return false;
}

} // namespace

class tst_soundstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stalledOutput_data();
    void stalledOutput();
};

void tst_soundstall::initTestCase() {
    QFile wchan(QStringLiteral("/proc/self/wchan"));
    if (!wchan.open(QIODevice::ReadOnly)) {
        QSKIP("no /proc/<pid>/wchan: a thread blocked on the output cannot be seen here");
    }
}

void tst_soundstall::stalledOutput_data() {
    QTest::addColumn<bool>("reader"); // the pipe is held open for reading, never read

    QTest::newRow("writes block") << true;
    QTest::newRow("opening blocks") << false;
}

void tst_soundstall::stalledOutput() {
    QFETCH(bool, reader);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString game = dir.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkpath(game));
    const QString bin = QCoreApplication::applicationDirPath();
    for (const QString &f : DataFileNames::kFaces + DataFileNames::kCues) {
        QVERIFY2(QFile::copy(bin + QLatin1Char('/') + f, game + QLatin1Char('/') + f),
                 qPrintable(f));
    }

    // ALSA's whole configuration: the default output writes what it plays, as it is,
    // into the pipe, and plays it into nothing.
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("output")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    const QString config = dir.filePath(QStringLiteral("asound.conf"));
    {
        QFile conf(config);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("pcm.!default {\n    type file\n    slave.pcm \"nothing\"\n    file \"" + pipe +
                   "\"\n    format \"raw\"\n}\npcm.nothing {\n    type null\n}\n");
    }
    int readEnd = -1;
    if (reader) {
        readEnd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(readEnd >= 0);
    }
    const auto closeReader = qScopeGuard([readEnd] {
        if (readEnd >= 0) {
            ::close(readEnd);
        }
    });

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("alsa"));
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), config);
    env.insert(QStringLiteral("HOME"), dir.path()); // no ~/.asoundrc of the user's
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(game);
    run.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(run.waitForStarted(kWaitMs), qPrintable(run.errorString()));
    const auto killChild = qScopeGuard([&run] {
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(kWaitMs);
        }
    });

    QByteArray out;
    const auto said = [&](const char *word) {
        out += run.readAllStandardOutput();
        return out.contains(word);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(said("rolled: PickUp") || run.state() == QProcess::NotRunning,
                              "the window did not come back from the first roll", kAnswerMs);
    QVERIFY2(run.state() == QProcess::Running, qPrintable(out + run.readAllStandardError()));
    // The cue's samples are on their way and the output has stopped taking them.
    QTRY_VERIFY2_WITH_TIMEOUT(BlockedOnPipe(run.processId()),
                              "no thread of the game is blocked on the output", kWaitMs);

    run.write("roll\n");
    QTRY_VERIFY2_WITH_TIMEOUT(said("answered: PickUp") || run.state() == QProcess::NotRunning,
                              "the window did not answer while the output was stalled", kWaitMs);
    QVERIFY2(BlockedOnPipe(run.processId()), "the output came unstuck by itself");

    QElapsedTimer exit;
    exit.start();
    run.write("close\n");
    QVERIFY2(run.waitForFinished(kWaitMs), "the game did not end");
    const qint64 exitMs = exit.elapsed();
    out += run.readAllStandardOutput();
    qInfo("with the output stalled (%s), the game ended %lld ms after it was told to close",
          reader ? "writes block" : "opening blocks", exitMs);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             qPrintable(out + run.readAllStandardError()));
    QVERIFY2(!out.contains("error: "), out.constData());
    QVERIFY2(exitMs < kExitBoundMs, qPrintable(QStringLiteral("closing took %1 ms").arg(exitMs)));
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QApplication app(argc, argv);
        return RunChild();
    }
    QCoreApplication app(argc, argv);
    tst_soundstall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundstall.moc"
