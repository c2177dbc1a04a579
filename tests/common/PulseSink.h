// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// A private PulseAudio server with one null sink, for tests that hear the game's cues:
// the server runs in a temporary folder of its own (its runtime folder and home), so
// that parallel test runs, a user's own sound server and root in CI all stay apart.
// Its sink's monitor is recorded with parec as 16-bit mono at 44100 Hz. The destructor
// stops the recording and the server.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <memory>
#include <sys/types.h>

class TPulseSink {
public:
    static constexpr int kRate = 44100;

    TPulseSink() = default;
    ~TPulseSink() { Stop(); }
    TPulseSink(const TPulseSink &) = delete;
    TPulseSink &operator=(const TPulseSink &) = delete;

    // The pulseaudio binary; empty when it is not installed and nothing can be heard.
    static QString Binary() { return QStandardPaths::findExecutable(QStringLiteral("pulseaudio")); }

    // Starts the server; a failure fails the running test. Callers that may skip check
    // Binary() first: without it this fails.
    void Start() {
        Pulse = Binary();
        QVERIFY2(!Pulse.isEmpty(), "no pulseaudio binary on this machine (package pulseaudio)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty(),
                 "pulseaudio is installed but parec is not (package pulseaudio-utils)");
        QVERIFY(Dir.isValid());
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Dir.path());
        Env.insert(QStringLiteral("HOME"), Dir.path());
        Env.remove(QStringLiteral("PULSE_SERVER"));
        const QString clientConf = Dir.filePath(QStringLiteral("client.conf"));
        {
            QFile conf(clientConf);
            QVERIFY(conf.open(QIODevice::WriteOnly) && conf.write("autospawn = no\n") > 0);
        }
        QProcess server;
        server.setProcessEnvironment(Env);
        server.start(Pulse,
                     {QStringLiteral("-D"), QStringLiteral("-n"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--realtime=no"),
                      QStringLiteral("--high-priority=no"), QStringLiteral("--use-pid-file=yes"),
                      QStringLiteral("--load=module-null-sink sink_name=quintaro_test"),
                      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1")});
        QVERIFY2(server.waitForFinished(30000), "pulseaudio did not start");
        QVERIFY2(server.exitCode() == 0, server.readAllStandardError().constData());
        Up = true;
        const QString socket = Dir.filePath(QStringLiteral("pulse/native"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
        Env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        Env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), clientConf);
    }

    bool IsUp() const { return Up; }

    // The server's process id, from its pid file; 0 when it is not known.
    qint64 ServerPid() const {
        QFile pidFile(Dir.filePath(QStringLiteral("pulse/pid")));
        return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
    }

    // The environment of a process that is to talk to this server only.
    const QProcessEnvironment &ClientEnv() const { return Env; }

    // How many streams play into the server that env leads to, as pactl lists them: sink
    // inputs that are not corked. An output that has paused its device corks its stream,
    // and one that has closed it has none. -1 when pactl does not answer.
    static int PlayingStreams(QProcessEnvironment env) {
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        QProcess pactl;
        pactl.setProcessEnvironment(env);
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) {
            return -1;
        }
        return static_cast<int>(pactl.readAllStandardOutput().count("Corked: no"));
    }
    int PlayingStreams() const { return PlayingStreams(Env); }

    // Makes this process itself a client of this server only (for sound it plays).
    void ExportClientEnv() const {
        for (const char *name : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_CLIENTCONFIG"}) {
            qputenv(name, Env.value(QString::fromLatin1(name)).toLocal8Bit());
        }
    }

    // Starts recording the sink's monitor afresh, ending an earlier recording, and
    // returns once the first 200 ms of silence have come in. The monitor is read with
    // the latency asked for: a long one makes the sink keep that much sound in its
    // buffer, as a slow output does.
    void StartRecording(int latencyMs = 10) {
        StopRecording();
        Raw.clear();
        Parec = std::make_unique<QProcess>();
        Parec->setProcessEnvironment(Env);
        QProcess *parec = Parec.get();
        QObject::connect(parec, &QProcess::readyReadStandardOutput, parec,
                         [this, parec] { Raw.append(parec->readAllStandardOutput()); });
        parec->start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), QStringLiteral("quintaro_test.monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=%1").arg(latencyMs)});
        QVERIFY(parec->waitForStarted(10000));
        // The monitor delivers silence at the sink's pace once recording runs.
        RecordUntil(kRate / 5);
    }

    // Lets the event loop run (the sink is fed from it, and the recording read) until
    // the recording holds 'samples' samples.
    void RecordUntil(qint64 samples) {
        QElapsedTimer clock;
        clock.start();
        while (Samples() < samples && clock.elapsed() < 30000) {
            QTest::qWait(5);
        }
        QVERIFY2(Samples() >= samples, "parec delivered no recording");
    }

    void StopRecording() {
        if (Parec) {
            Parec->kill();
            Parec->waitForFinished(5000);
            Parec.reset();
        }
    }

    // The samples recorded so far, as parec gave them (s16le).
    const QByteArray &Recording() const { return Raw; }
    qint64 Samples() const { return Raw.size() / 2; }

    // The RMS of 'count' samples of a recording from the sample 'first' on.
    static double Rms(const QByteArray &raw, qint64 first, int count) {
        const auto *p = reinterpret_cast<const uchar *>(raw.constData()) + first * 2;
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            const double v = qFromLittleEndian<qint16>(p + 2 * i);
            sum += v * v;
        }
        return std::sqrt(sum / count);
    }

    // Ends the recording and the server; the destructor does it too.
    void Stop() {
        StopRecording();
        if (!Up) {
            return;
        }
        Up = false;
        QProcess stop;
        stop.setProcessEnvironment(Env);
        stop.start(Pulse, {QStringLiteral("--kill")});
        stop.waitForFinished(10000);
        // The pid file outlives a server that did not take the hint.
        QFile pidFile(Dir.filePath(QStringLiteral("pulse/pid")));
        if (pidFile.open(QIODevice::ReadOnly)) {
            const pid_t pid = static_cast<pid_t>(pidFile.readAll().trimmed().toLong());
            if (pid > 0) {
                ::kill(pid, SIGKILL);
            }
        }
    }

private:
    QTemporaryDir Dir;
    QString Pulse;
    bool Up = false;
    QProcessEnvironment Env;
    std::unique_ptr<QProcess> Parec;
    QByteArray Raw;
};
