// Quintaro - a dice game. MIT licence, see LICENSE.
// An idle game after a cue: once the cue has played out through a private PulseAudio
// null sink and the sink has gone idle, the game wakes no more often than before any
// cue, and neither does the sound server. Wake-ups are the context switches of every
// thread of a process (/proc/<pid>/task/*/status), counted while the game's event loop
// runs with nothing to do but the one timer that ends the count.
#include "PulseSink.h"
#include "SoundCues.h"
#include "WaveFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The measuring window; QUINTARO_IDLE_WINDOW_MS sets another for a longer look.
int WindowMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QUINTARO_IDLE_WINDOW_MS", &ok);
    return ok && ms > 0 ? ms : 5000;
}

// The wake-ups of all threads of a process so far, and how many threads it has.
struct TWakeups {
    qint64 Switches = 0;
    int Threads = 0;
};

TWakeups Wakeups(qint64 pid) {
    TWakeups w;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue; // the thread has just ended
        }
        ++w.Threads;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // A thread that sleeps and is woken counts a voluntary switch; the
            // involuntary ones are other processes taking the processor, which a loaded
            // machine does to an idle program too.
            if (line.startsWith("voluntary_ctxt_switches:")) {
                w.Switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return w;
}

// Wake-ups of this process (the game) and of the server over one window in which the
// event loop has nothing else to do.
struct TIdle {
    qint64 Game = 0;
    qint64 Server = 0;
    int GameThreads = 0;
};

TIdle MeasureIdle(qint64 serverPid) {
    const qint64 self = QCoreApplication::applicationPid();
    const TWakeups game = Wakeups(self);
    const TWakeups server = Wakeups(serverPid);
    QEventLoop loop;
    QTimer::singleShot(WindowMs(), &loop, &QEventLoop::quit);
    loop.exec();
    const TWakeups gameAfter = Wakeups(self);
    TIdle idle;
    idle.Game = gameAfter.Switches - game.Switches;
    idle.Server = Wakeups(serverPid).Switches - server.Switches;
    idle.GameThreads = gameAfter.Threads;
    return idle;
}

double PerSecond(qint64 count) {
    return count * 1000.0 / WindowMs();
}

} // namespace

class tst_soundidle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void idleAfterACueAsBeforeIt();

private:
    // The state pactl lists for the null sink: RUNNING, IDLE or SUSPENDED.
    QString SinkState();
    // Whether this process is a client of the private server.
    bool IsServerClient();

    QTemporaryDir Dir;
    TPulseSink Sink;
};

void tst_soundidle::initTestCase() {
    if (TPulseSink::Binary().isEmpty()) {
        QSKIP("no pulseaudio binary on this machine (package pulseaudio): no sound server to "
              "watch here");
    }
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty(),
             "pulseaudio is installed but pactl is not (package pulseaudio-utils)");
    QVERIFY(QFile::exists(QStringLiteral("/proc/self/task")));
    QVERIFY(Dir.isValid());
    Sink.Start();
    if (QTest::currentTestFailed()) {
        return;
    }
    Sink.ExportClientEnv();
    QVERIFY(Sink.ServerPid() > 0);
    QVERIFY(WaveFile::Write(Dir.filePath(QStringLiteral("cue.wav")), WaveFile::Tone(440, 500)));
}

void tst_soundidle::cleanupTestCase() {
    Sink.Stop();
}

QString tst_soundidle::SinkState() {
    QProcess pactl;
    pactl.setProcessEnvironment(Sink.ClientEnv());
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short")});
    if (!pactl.waitForFinished(10000)) {
        return QStringLiteral("(pactl did not answer)");
    }
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 5 && fields[1] == "quintaro_test") {
            return QString::fromLatin1(fields.back().trimmed());
        }
    }
    return QStringLiteral("(no such sink)");
}

bool tst_soundidle::IsServerClient() {
    QProcess pactl;
    pactl.setProcessEnvironment(Sink.ClientEnv());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")});
    if (!pactl.waitForFinished(10000)) {
        return true; // no answer: not known to be gone
    }
    const QByteArray ours = "application.process.id = \"" +
                            QByteArray::number(QCoreApplication::applicationPid()) + '"';
    return pactl.readAllStandardOutput().contains(ours);
}

void tst_soundidle::idleAfterACueAsBeforeIt() {
    TSoundCues cues;
    const TIdle before = MeasureIdle(Sink.ServerPid());
    qInfo("before any cue: game %.1f wake-ups/s in %d threads, server %.1f wake-ups/s",
          PerSecond(before.Game), before.GameThreads, PerSecond(before.Server));

    // The cue is heard, so the quiet afterwards is that of a game that did play.
    Sink.StartRecording();
    const qint64 asked = Sink.Samples();
    cues.PlayCue(Dir.filePath(QStringLiteral("cue.wav")));
    Sink.RecordUntil(asked + TPulseSink::kRate);
    Sink.StopRecording();
    double loudest = 0;
    const int block = TPulseSink::kRate / 100;
    for (qint64 at = asked; at + block <= Sink.Samples(); at += block) {
        loudest = std::max(loudest, TPulseSink::Rms(Sink.Recording(), at, block));
    }
    QVERIFY2(loudest > 1000,
             qPrintable(QStringLiteral("the cue was silent (RMS %1)").arg(loudest)));

    // With the recording gone, only the game can keep the sink running. A game that has
    // gone quiet lets go of the server too: a stream kept open, even paused, has the
    // server and the client's thread wake to exchange its timing.
    QTRY_VERIFY2_WITH_TIMEOUT(SinkState() != QLatin1String("RUNNING"),
                              "the sink still runs: the game holds its output after the cue",
                              30000);
    QTRY_VERIFY2_WITH_TIMEOUT(
        !IsServerClient(), "the game is still a client of the sound server after the cue", 60000);
    const TIdle after = MeasureIdle(Sink.ServerPid());
    qInfo("after the cue: game %.1f wake-ups/s in %d threads, server %.1f wake-ups/s",
          PerSecond(after.Game), after.GameThreads, PerSecond(after.Server));
    // A thread woken now and then by a held output wakes at least once a second; a few
    // stray switches (the count's own timer, a late reply) are allowed.
    const qint64 slack = 2 + WindowMs() / 5000;
    QVERIFY2(after.Game <= before.Game + slack,
             qPrintable(QStringLiteral("the game woke %1 times in %2 ms after the cue, %3 before")
                            .arg(after.Game)
                            .arg(WindowMs())
                            .arg(before.Game)));
    QVERIFY2(after.Server <= 2 * before.Server + slack,
             qPrintable(QStringLiteral("the server woke %1 times in %2 ms after the cue, %3 before")
                            .arg(after.Server)
                            .arg(WindowMs())
                            .arg(before.Server)));
    QCOMPARE(after.GameThreads, before.GameThreads);
}

QTEST_MAIN(tst_soundidle)
#include "tst_soundidle.moc"
