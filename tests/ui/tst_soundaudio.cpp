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
#include <QtEndian>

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

// How many 20 ms blocks of a stretch of the recording hold each test tone: the roll's
// 440 Hz and the score's 880 Hz, told apart by their own frequency, so that two cues
// that overlap are each measured whole.
constexpr int kToneBlockMs = 20;
constexpr int kToneBlock = kRate * kToneBlockMs / 1000;

struct TToneBlocks {
    int Blocks = 0;
    int Low = 0;  // 440 Hz
    int High = 0; // 880 Hz
    int Both = 0;
};

// The RMS of one frequency in a block (Goertzel): a half-scale sine gives about 11600.
double ToneRms(const QByteArray &raw, qint64 first, int count, double hz) {
    const auto *p = reinterpret_cast<const uchar *>(raw.constData()) + first * 2;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0;
    double s2 = 0;
    for (int i = 0; i < count; ++i) {
        const double s0 = qFromLittleEndian<qint16>(p + 2 * i) + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return std::sqrt(2.0 * power) / count;
}

TToneBlocks ToneBlocks(const QByteArray &raw, qint64 from, qint64 to) {
    TToneBlocks tones;
    for (qint64 at = from; at + kToneBlock <= qMin<qint64>(to, raw.size() / 2); at += kToneBlock) {
        ++tones.Blocks;
        const bool low = ToneRms(raw, at, kToneBlock, 440) > 4000;
        const bool high = ToneRms(raw, at, kToneBlock, 880) > 4000;
        tones.Low += low ? 1 : 0;
        tones.High += high ? 1 : 0;
        tones.Both += low && high ? 1 : 0;
    }
    return tones;
}

} // namespace

class tst_soundaudio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void firstCueIsHeardAtOnce();
    void secondCueMixesWithTheFirst();
    void cuesHeardWholeThroughASlowSink();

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
    QElapsedTimer open;
    open.start();
    player->Open(); // the file read and the sound module loaded, on this thread
    const double openMs = open.nsecsElapsed() / 1e6;
    player->Close();
    QVERIFY2(!IsServerClient(), "the sound server was contacted before any cue was played");
    Sink.StartRecording();
    const qint64 asked = Sink.Samples();
    // Samples still on their way from the sink count as after the call, so the onset
    // measured here can only come out late, never early.
    QElapsedTimer call;
    call.start();
    cues.PlayCue(Dir.filePath(QStringLiteral("short.wav")));
    const double callMs = call.nsecsElapsed() / 1e6;
    // While it sounds; once it has played out the output lets go of the server. The
    // output's own thread connects, after the call has returned.
    QTRY_VERIFY_WITH_TIMEOUT(IsServerClient(), 10000);
    Sink.RecordUntil(asked + kRate * 3 / 2);

    const qint64 onset = Rec().FirstLoud(asked);
    QVERIFY2(onset >= 0, "the recording holds no sound");
    const int onsetMs = SamplesToMs(onset - asked);
    QVERIFY2(onsetMs < 300,
             qPrintable(QStringLiteral("sound began %1 ms after Play").arg(onsetMs)));
    const double rms = Rec().Rms(onset, onset + kRate / 2);
    QVERIFY2(rms > 8000, qPrintable(QStringLiteral("RMS of the cue is only %1").arg(rms)));
    const int lengthMs = SamplesToMs(Rec().LastLoud() - onset);
    qInfo("first Open took %.2f ms, first PlayCue returned after %.2f ms; onset %d ms after it, "
          "RMS %.0f, sounded %d ms",
          openMs, callMs, onsetMs, rms, lengthMs);
    QVERIFY2(lengthMs > 500 && lengthMs < 900,
             qPrintable(QStringLiteral("the 600 ms cue sounded for %1 ms").arg(lengthMs)));
}

void tst_soundaudio::secondCueMixesWithTheFirst() {
    TSoundCues cues;
    Sink.StartRecording();
    const qint64 first = Sink.Samples();
    cues.PlayCue(Dir.filePath(QStringLiteral("long.wav")));
    Sink.RecordUntil(first + kRate / 4);
    const qint64 second = Sink.Samples();
    cues.PlayCue(Dir.filePath(QStringLiteral("second.wav")));
    Sink.RecordUntil(second + kRate * 5 / 2);

    const qint64 onset = Rec().FirstLoud(first);
    QVERIFY2(onset >= 0, "the recording holds no sound");
    // The 2000 ms cue plays on under the 300 ms one, to its end.
    const int lengthMs = SamplesToMs(Rec().LastLoud() - onset);
    qInfo("the first cue sounded %d ms, the second began %d ms after it", lengthMs,
          SamplesToMs(second - first));
    QVERIFY2(lengthMs > 1900 && lengthMs < 2300,
             qPrintable(QStringLiteral("the 2000 ms cue sounded for %1 ms").arg(lengthMs)));
    // The second sounds whole, and all the while together with the first.
    const TToneBlocks tones = ToneBlocks(Sink.Recording(), second, Sink.Samples());
    QVERIFY2(tones.High * kToneBlockMs >= 260 && tones.Both >= tones.High - 1,
             qPrintable(QStringLiteral("the 300 ms cue sounded in %1 blocks of %2 ms, %3 of them "
                                       "with the first")
                            .arg(tones.High)
                            .arg(kToneBlockMs)
                            .arg(tones.Both)));
}

// A roll then a score through a sink that holds 2 s of sound, as a slow output does:
// both cues come out whole, neither stopped nor lost when the output lets go of the
// device after them.
void tst_soundaudio::cuesHeardWholeThroughASlowSink() {
    constexpr int kLatencyMs = 2000;
    TSoundCues cues;
    Sink.StartRecording(kLatencyMs);
    const qint64 asked = Sink.Samples();
    // The score while the roll has only begun: of both, nothing has reached the sink's
    // far end yet.
    cues.PlayCue(Dir.filePath(QStringLiteral("short.wav")));
    cues.PlayCue(Dir.filePath(QStringLiteral("second.wav")));
    // The output holds the device running from the cues' start until they have played
    // out; then it pauses or closes it.
    QTRY_COMPARE_WITH_TIMEOUT(Sink.PlayingStreams(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(Sink.PlayingStreams(), 0, 30000);
    // What the sink still holds comes out after the output has let go of it.
    Sink.RecordUntil(Sink.Samples() + kRate * (kLatencyMs + 1500) / 1000);
    Sink.StopRecording();

    const TToneBlocks tones = ToneBlocks(Sink.Recording(), asked, Sink.Samples());
    qInfo("through a %d ms sink: 440 Hz for %d ms (of 600), 880 Hz for %d ms (of 300)", kLatencyMs,
          tones.Low * kToneBlockMs, tones.High * kToneBlockMs);
    QVERIFY2(
        tones.Low * kToneBlockMs >= 560 && tones.Low * kToneBlockMs <= 660,
        qPrintable(
            QStringLiteral("the 600 ms roll sounded for %1 ms").arg(tones.Low * kToneBlockMs)));
    QVERIFY2(
        tones.High * kToneBlockMs >= 260 && tones.High * kToneBlockMs <= 360,
        qPrintable(
            QStringLiteral("the 300 ms score sounded for %1 ms").arg(tones.High * kToneBlockMs)));
}

QTEST_MAIN(tst_soundaudio)
#include "tst_soundaudio.moc"
