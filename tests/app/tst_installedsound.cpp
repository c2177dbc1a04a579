// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The sound module as `cmake --install` lays it out. The program finds the module
// beside its own executable, so this test puts a copy of itself into a program folder
// and runs the copy there: as a child it makes the game window, starts a game and
// rolls, exactly as the program does, and reports what the player would see. Next to
// the installed program the roll is heard through a private PulseAudio null sink;
// without the module the first roll is refused with the error box.
#include "Controls.h"
#include "DataFileNames.h"
#include "Die.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PulseSink.h"
#include "SoundCues.h"
#include "XSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// The faces and the cues: what a game folder needs (the larger faces are optional).
const QStringList kDataFiles = DataFileNames::kFaces + DataFileNames::kCues;
const QString kModule = QStringLiteral(QUINTARO_AUDIO_MODULE);
// Set in the copy's environment: run as the child, not as the test.
constexpr char kChildVariable[] = "QUINTARO_SOUND_CHILD";

// Generous: a sanitizer build on a loaded machine starts slowly.
constexpr int kWaitMs = 60000;

// The child: the game window in the current folder, a game for one player, one click
// of Roll. Every error box's message goes to standard output as "error: ...", then the
// Roll button's caption as "roll: ...".
int RunChild() {
    QStringList errors;
    ErrorBox::SetHook([&errors](const QString &message) { errors << message; });
    int result = 0;
    ErrorBox::Guard([&] {
        FaceBitmaps::Load();
        {
            TfrmNuboMain window;
            window.SetDialogs(nullptr, nullptr, nullptr);
            window.show();
            // Without a player dialog, New Game takes the names already picked.
            SelectedPlayers = {"Kay"};
            auto *newGame = Controls::Find<QAction>(window, QStringLiteral("NewGame1"));
            auto *roll = Controls::Find<QPushButton>(window, QStringLiteral("btnRoll"));
            if (!newGame || !roll) {
                throw std::runtime_error("the window has no NewGame1 or btnRoll");
            }
            newGame->trigger();
            if (!roll->isEnabled()) {
                errors << QStringLiteral("no game was set up");
                result = 1;
            }
            roll->click();
            // The cue is handed to the output from the event loop and plays until it has
            // played out and the output has let go of the device; a roll refused holds no
            // output at all.
            const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            QElapsedTimer clock;
            clock.start();
            bool started = false;
            int playing = 0;
            while (errors.isEmpty() && clock.elapsed() < kWaitMs) {
                playing = TPulseSink::PlayingStreams(env);
                started = started || playing > 0;
                if (playing < 0 || (started && playing == 0)) {
                    break;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            if (!errors.isEmpty()) {
                // refused: nothing to wait for
            } else if (playing < 0) {
                errors << QStringLiteral("pactl did not tell the streams");
                result = 1;
            } else if (!started) {
                errors << QStringLiteral("the cue did not play within %1 ms").arg(kWaitMs);
                result = 1;
            } else if (playing != 0) {
                errors << QStringLiteral("the cue still held its output after %1 ms").arg(kWaitMs);
                result = 1;
            }
            for (const QString &e : errors) {
                std::printf("error: %s\n", e.toLocal8Bit().constData());
            }
            std::printf("roll: %s\n", roll->text().toLocal8Bit().constData());
        }
        FaceBitmaps::Free();
    });
    std::fflush(stdout);
    ErrorBox::SetHook({});
    return result;
}

// What the child reported.
struct TChildReport {
    QStringList Errors;
    QString Roll;
};

TChildReport ParseReport(const QByteArray &out) {
    TChildReport report;
    for (const QByteArray &line : out.split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.startsWith(QLatin1String("error: "))) {
            report.Errors << text.mid(7);
        } else if (text.startsWith(QLatin1String("roll: "))) {
            report.Roll = text.mid(6);
        }
    }
    return report;
}

} // namespace

class tst_installedsound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void programLinksNoAudio();
    void firstRoll_data();
    void firstRoll();

private:
    QString Prefix() const { return InstallRoot.filePath(QStringLiteral("prefix")); }
    QString ProgramFolder() const { return Prefix() + QStringLiteral("/libexec/quintaro"); }
    QByteArray Ldd(const QString &file);

    QTemporaryDir InstallRoot;
    TPulseSink Sink;
};

void tst_installedsound::initTestCase() {
    QVERIFY(InstallRoot.isValid());
    QVERIFY(InstallBuild(QStringLiteral(QUINTARO_CMAKE), QStringLiteral(QUINTARO_BUILD_DIR),
                         Prefix(), kWaitMs));
    QVERIFY2(QFile::exists(ProgramFolder() + QStringLiteral("/quintaro")), "program not installed");
    QVERIFY2(QFile::exists(ProgramFolder() + QLatin1Char('/') + kModule),
             "the sound module is not installed beside the program");
    if (!TPulseSink::Binary().isEmpty()) {
        // The heard roll waits for its stream to play out, as pactl lists it.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty(),
                 "pulseaudio is installed but pactl is not (package pulseaudio-utils)");
        Sink.Start(); // without the binary, the row that listens skips
    }
}

void tst_installedsound::cleanupTestCase() {
    Sink.Stop();
}

QByteArray tst_installedsound::Ldd(const QString &file) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    if (!ldd.waitForFinished(kWaitMs) || ldd.exitCode() != 0) {
        return QByteArray();
    }
    return ldd.readAllStandardOutput();
}

// Start-up loads what the program is linked with: the audio library and the sound
// server's client libraries must come only with the module, which needs no Qt at all.
// Nor does the program need Qt's networking: one game per folder talks over a plain
// local socket.
void tst_installedsound::programLinksNoAudio() {
    const QByteArray program = Ldd(ProgramFolder() + QStringLiteral("/quintaro"));
    QVERIFY2(program.contains("libQt6Widgets"), program.constData());
    QVERIFY2(!program.contains("libQt6Network"), program.constData());
    QVERIFY2(!program.contains("Multimedia") && !program.contains("libpulse") &&
                 !program.contains("libopenal") && !program.contains("libasound"),
             program.constData());
    const QByteArray module = Ldd(ProgramFolder() + QLatin1Char('/') + kModule);
    QVERIFY2(module.contains("libopenal"), module.constData());
    QVERIFY2(!module.contains("libQt6"), module.constData());
    QVERIFY2(!module.contains("not found"), module.constData());
}

void tst_installedsound::firstRoll_data() {
    QTest::addColumn<QString>("tree");      // "installed", or a folder of its own holding...
    QTest::addColumn<QByteArray>("module"); // ...this in the module's place (null: none)
    QTest::addColumn<QString>("reason");    // the loader's reason; empty: the roll is heard

    QTest::newRow("installed beside the program") << "installed" << QByteArray() << QString();
    QTest::newRow("module missing") << "own" << QByteArray() << "No such file or directory";
    QTest::newRow("module damaged")
        << "own" << QByteArray("this is not a shared object, only text in its place\n").repeated(4)
        << "invalid ELF header";
}

void tst_installedsound::firstRoll() {
    QFETCH(QString, tree);
    QFETCH(QByteArray, module);
    QFETCH(QString, reason);
    const bool heard = reason.isEmpty();
    if (heard && !Sink.IsUp()) {
        QSKIP("no pulseaudio binary on this machine (package pulseaudio): the cue cannot be heard");
    }

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString folder = ProgramFolder();
    if (tree != QLatin1String("installed")) {
        folder = scratch.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(folder));
        // As the program sees its own folder: /proc/self/exe has no symbolic links.
        folder = QFileInfo(folder).canonicalFilePath();
        if (!module.isNull()) {
            QFile fake(folder + QLatin1Char('/') + kModule);
            QVERIFY(fake.open(QIODevice::WriteOnly) && fake.write(module) == module.size());
        }
    }
    const QString child = folder + QStringLiteral("/sound-check");
    QFile::remove(child);
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), child));

    // The player's folder holds the installed pictures and cues.
    const QString game = scratch.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkpath(game));
    for (const QString &f : kDataFiles) {
        QVERIFY2(QFile::copy(Prefix() + QStringLiteral("/share/quintaro/") + f,
                             game + QLatin1Char('/') + f),
                 qPrintable(f));
    }

    QProcessEnvironment env =
        Sink.IsUp() ? Sink.ClientEnv() : QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (heard) {
        Sink.StartRecording();
    }
    const qint64 asked = Sink.Samples();
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(game);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(child, {});
    QVERIFY2(run.waitForStarted(kWaitMs), qPrintable(run.errorString()));
    // The recording is read from this event loop while the child plays.
    QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, kWaitMs);
    const QByteArray err = run.readAllStandardError();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, err.constData());
    const TChildReport report = ParseReport(run.readAllStandardOutput());

    if (heard) {
        QVERIFY2(report.Errors.isEmpty(), qPrintable(report.Errors.join('\n')));
        QCOMPARE(report.Roll, QStringLiteral("PickUp"));
        // Loudest 10 ms after the click, against the null sink's silence of exactly 0.
        // The child has played the cue out; the last of it may still be on its way
        // from the server to the recording.
        double loudest = 0;
        qint64 scanned = asked;
        const int block = TPulseSink::kRate / 100;
        const auto loudestSoFar = [&] {
            for (; scanned + block <= Sink.Samples(); scanned += block) {
                loudest = std::max(loudest, TPulseSink::Rms(Sink.Recording(), scanned, block));
            }
            return loudest;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            loudestSoFar() > 1000,
            qPrintable(QStringLiteral("the roll was silent (RMS %1)").arg(loudest)), kWaitMs);
        Sink.StopRecording();
        qInfo("loudest 10 ms of the roll cue: RMS %.0f", loudest);
    } else {
        // One box, naming the cue, the module where the program looked for it and why
        // it could not be loaded; and nothing of the roll has happened.
        QCOMPARE(report.Errors.size(), 1);
        const QString &message = report.Errors.front();
        qInfo("the box reads: %s", qPrintable(ErrorBox::BoxText(message)));
        QVERIFY2(message.contains(QStringLiteral("\"dice.wav\"")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1Char('"') + folder + QLatin1Char('/') + kModule +
                                  QLatin1Char('"')),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(report.Roll, QStringLiteral("Roll 1"));
    }
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QApplication app(argc, argv);
        return RunChild();
    }
    QCoreApplication app(argc, argv);
    tst_installedsound test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installedsound.moc"
