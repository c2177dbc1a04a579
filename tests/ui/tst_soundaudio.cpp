// Quintaro - a dice game. MIT licence, see LICENSE.
// Hears the cues: a private PulseAudio server with a null sink, its monitor recorded
// with parec while the game plays cues through it.
#include "Controls.h"
#include "PulseSink.h"
#include "SoundCues.h"
#include "WaveFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int kRate = TPulseSink::kRate;
constexpr int kBlock = kRate / 100; // 10 ms
// Half-scale sine has an RMS of about 11600; the null sink's silence is exactly 0.
constexpr double kLoudRms = 1000.0;

int SamplesToMs(qint64 samples) {
    return static_cast<int>(samples * 1000 / kRate);
}

// The recording, as 10 ms blocks of RMS, with the sample index it had reached when
// each cue was asked for.
struct TRecording {
    const QByteArray &Raw;
    qint64 Samples() const { return Raw.size() / 2; }

    double BlockRms(qint64 block) const { return TPulseSink::Rms(Raw, block * kBlock, kBlock); }
    qint64 Blocks() const { return Samples() / kBlock; }
    // First and last loud block at or after the sample 'from'; -1 when there is none.
    qint64 FirstLoud(qint64 from) const {
        for (qint64 b = from / kBlock; b < Blocks(); ++b) {
            if (BlockRms(b) > kLoudRms) {
                return b * kBlock;
            }
        }
        return -1;
    }
    qint64 LastLoud() const {
        for (qint64 b = Blocks() - 1; b >= 0; --b) {
            if (BlockRms(b) > kLoudRms) {
                return (b + 1) * kBlock;
            }
        }
        return -1;
    }
    double Rms(qint64 from, qint64 to) const {
        double sum = 0;
        qint64 blocks = 0;
        for (qint64 b = from / kBlock; b < to / kBlock && b < Blocks(); ++b, ++blocks) {
            sum += BlockRms(b) * BlockRms(b);
        }
        return blocks ? std::sqrt(sum / blocks) : 0.0;
    }
};

} // namespace

class tst_soundaudio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void firstCueIsHeardAtOnce();
    void secondCueEndsTheFirst();

private:
    // Whether this process is a client of the private server.
    bool IsServerClient();
    TRecording Rec() const { return {Sink.Recording()}; }

    QTemporaryDir Dir; // the cues
    TPulseSink Sink;
};

void tst_soundaudio::initTestCase() {
    if (TPulseSink::Binary().isEmpty()) {
        QSKIP("no pulseaudio binary on this machine (package pulseaudio): the cues cannot be "
              "heard here");
    }
    // The server without its tools would be a broken install, not a reason to skip.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty() &&
                 !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty(),
             "pulseaudio is installed but parec or pactl is not (package pulseaudio-utils)");
    QVERIFY(Dir.isValid());
    Sink.Start();
    if (QTest::currentTestFailed()) {
        return;
    }
    // The game under test talks to that server only.
    Sink.ExportClientEnv();

    QVERIFY(WaveFile::Write(Dir.filePath(QStringLiteral("short.wav")), WaveFile::Tone(440, 600)));
    QVERIFY(WaveFile::Write(Dir.filePath(QStringLiteral("long.wav")), WaveFile::Tone(440, 2000)));
    QVERIFY(WaveFile::Write(Dir.filePath(QStringLiteral("second.wav")), WaveFile::Tone(880, 300)));
}

void tst_soundaudio::cleanupTestCase() {
    Sink.Stop();
}

bool tst_soundaudio::IsServerClient() {
    QProcess pactl;
    pactl.setProcessEnvironment(Sink.ClientEnv());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")});
    if (!pactl.waitForFinished(10000)) {
        return false;
    }
    const QByteArray ours = "application.process.id = \"" +
                            QByteArray::number(QCoreApplication::applicationPid()) + '"';
    return pactl.readAllStandardOutput().contains(ours);
}

// Runs first, so that its cue is the first the process plays: the one that pays for
// starting the audio system, and which start-up must not have paid for.
void tst_soundaudio::firstCueIsHeardAtOnce() {
    TSoundCues cues;
    TMediaPlayer *player = Controls::Find<TMediaPlayer>(cues, QString());
    QVERIFY(player);
    player->SetFileName(Dir.filePath(QStringLiteral("short.wav")));
    player->Open();
    player->Close();
    QVERIFY2(!IsServerClient(), "the sound server was contacted before any cue was played");
    Sink.StartRecording();
    const qint64 asked = Sink.Samples();
    // Samples still on their way from the sink count as after the call, so the onset
    // measured here can only come out late, never early.
    QElapsedTimer call;
    call.start();
    cues.PlayCue(Dir.filePath(QStringLiteral("short.wav")));
    const qint64 callMs = call.elapsed();
    // While it sounds; once it has played out the output lets go of the server.
    QVERIFY(IsServerClient());
    Sink.RecordUntil(asked + kRate * 3 / 2);

    const qint64 onset = Rec().FirstLoud(asked);
    QVERIFY2(onset >= 0, "the recording holds no sound");
    const int onsetMs = SamplesToMs(onset - asked);
    QVERIFY2(onsetMs < 300,
             qPrintable(QStringLiteral("sound began %1 ms after Play").arg(onsetMs)));
    const double rms = Rec().Rms(onset, onset + kRate / 2);
    QVERIFY2(rms > 8000, qPrintable(QStringLiteral("RMS of the cue is only %1").arg(rms)));
    const int lengthMs = SamplesToMs(Rec().LastLoud() - onset);
    qInfo("first PlayCue returned after %lld ms; onset %d ms after it, RMS %.0f, sounded %d ms",
          callMs, onsetMs, rms, lengthMs);
    QVERIFY2(lengthMs > 500 && lengthMs < 900,
             qPrintable(QStringLiteral("the 600 ms cue sounded for %1 ms").arg(lengthMs)));
}

void tst_soundaudio::secondCueEndsTheFirst() {
    TSoundCues cues;
    Sink.StartRecording();
    const qint64 first = Sink.Samples();
    cues.PlayCue(Dir.filePath(QStringLiteral("long.wav")));
    Sink.RecordUntil(first + kRate / 4);
    const qint64 second = Sink.Samples();
    cues.PlayCue(Dir.filePath(QStringLiteral("second.wav")));
    Sink.RecordUntil(second + kRate * 5 / 2);

    QVERIFY2(Rec().FirstLoud(first) >= 0, "the recording holds no sound");
    // The 2000 ms cue, had it played on, would sound until about 1750 ms after the
    // second call; cut off, sound ends with the 300 ms cue.
    const int tailMs = SamplesToMs(Rec().LastLoud() - second);
    qInfo("sound ended %d ms after the second cue", tailMs);
    QVERIFY2(tailMs > 250 && tailMs < 900,
             qPrintable(QStringLiteral("sound went on %1 ms after the second cue").arg(tailMs)));
}

QTEST_MAIN(tst_soundaudio)
#include "tst_soundaudio.moc"
