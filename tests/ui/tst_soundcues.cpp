// Quintaro - a dice game. MIT licence, see LICENSE.
// The cues without a sound server: files that cannot be played, the Sound menu's
// toggle, and sound off leaving the files alone.
#include "Controls.h"
#include "SoundCues.h"
#include "WaveFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_soundcues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void audioLoadedAtTheFirstCue();
    void cueThatCannotBeOpened_data();
    void cueThatCannotBeOpened();
    void playableCues_data();
    void playableCues();
    void fileReadAtItsFirstCueOnly_data();
    void fileReadAtItsFirstCueOnly();
    void soundOffNeverOpensAFile();
    void menuItemToggles();

private:
    QTemporaryDir Dir;
};

namespace {

QByteArray Silence(int frames, int bytesPerFrame) {
    return QByteArray(frames * bytesPerFrame, bytesPerFrame == 1 ? char(0x80) : char(0));
}

// The shared objects mapped into this process whose path contains `part`.
QStringList Mapped(const QString &part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly)) {
        return found;
    }
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        const QString path = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(part) && !found.contains(path)) {
            found << path;
        }
    }
    return found;
}

} // namespace

void tst_soundcues::initTestCase() {
    QVERIFY(Dir.isValid());
    // The game opens cues by bare name, from the current folder.
    QVERIFY(QDir::setCurrent(Dir.path()));
}

// Runs first, before any cue of this process has been opened. The audio library and the
// sound server's libraries come with the sound module, loaded from beside the program
// at the first cue that opens; a cue file that cannot be opened does not need them.
void tst_soundcues::audioLoadedAtTheFirstCue() {
    if (!QFile::exists(QStringLiteral("/proc/self/maps"))) {
        QSKIP("no /proc/self/maps: the loaded libraries cannot be listed here");
    }
    QVERIFY2(!Mapped(QStringLiteral("/lib")).isEmpty(), "/proc/self/maps lists nothing");
    const QString module = QStringLiteral("quintaro_audio");
    TSoundCues cues;
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, cues.PlayCue(QStringLiteral("absent.wav")));
    QCOMPARE(Mapped(QStringLiteral("libopenal")), QStringList());
    QCOMPARE(Mapped(QStringLiteral("libpulse")), QStringList());
    QCOMPARE(Mapped(module), QStringList());

    QVERIFY(WaveFile::Write(QStringLiteral("first.wav"), WaveFile::Build(Silence(441, 2))));
    cues.PlayCue(QStringLiteral("first.wav"));
    // The one beside this program, which is where the tests live.
    const QStringList loaded = Mapped(module);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(QFileInfo(loaded.front()).absolutePath(), QCoreApplication::applicationDirPath());
    QVERIFY(!Mapped(QStringLiteral("libopenal")).isEmpty());
}

void tst_soundcues::cueThatCannotBeOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written as the file unless "missing"/"dir"
    QTest::addColumn<QString>("why");

    const QByteArray pcm = Silence(100, 2);
    QByteArray noData = WaveFile::Build(pcm);
    noData.truncate(36); // header and format, no data chunk
    QByteArray shortFormat = WaveFile::Build(pcm);
    shortFormat.truncate(28); // cut inside the format chunk

    QTest::newRow("missing") << "dice.wav" << QByteArray("missing") << "does not exist";
    // A folder in the file's place cannot be read, even by root.
    QTest::newRow("unreadable") << "ding.wav" << QByteArray("dir") << "cannot be read";
    QTest::newRow("empty file") << "empty.wav" << QByteArray() << "not a wave file";
    QTest::newRow("not RIFF") << "text.wav" << QByteArray("just some text, no sound at all")
                              << "not a wave file";
    QTest::newRow("RIFF but not WAVE")
        << "avi.wav" << QByteArray("RIFF\x04\0\0\0AVI ", 12) << "not a wave file";
    QTest::newRow("MP3 in a wave") << "mp3.wav" << WaveFile::Build(pcm, 0x55) << "not plain PCM";
    QTest::newRow("float samples")
        << "float.wav" << WaveFile::Build(Silence(100, 4), 3) << "not plain PCM";
    QTest::newRow("24-bit PCM") << "deep.wav" << WaveFile::Build(Silence(100, 3), 1, 1, 44100, 24)
                                << "24-bit samples";
    QTest::newRow("rate past any int")
        << "fast.wav" << WaveFile::Build(pcm, 1, 1, 0x80000000u) << "damaged (rate";
    QTest::newRow("format cut short") << "cut.wav" << shortFormat << "damaged";
    QTest::newRow("no sound chunk") << "nodata.wav" << noData << "holds no sound";
}

void tst_soundcues::cueThatCannotBeOpened() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    if (content == "dir") {
        QVERIFY(QDir().mkdir(name));
    } else if (content != "missing") {
        QVERIFY(WaveFile::Write(name, content));
    }

    TSoundCues cues;
    try {
        cues.PlayCue(name);
        QFAIL("PlayCue did not raise EMCIDeviceError");
    } catch (const EMCIDeviceError &e) {
        const QString message = QString::fromLocal8Bit(e.what());
        QVERIFY2(message.contains(QLatin1Char('"') + name + QLatin1Char('"')), e.what());
        QVERIFY2(message.contains(why), e.what());
    }
}

void tst_soundcues::playableCues_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray extensible = WaveFile::Build(Silence(100, 4), 0xFFFE, 2, 22050, 16);
    // Grow the format chunk to the 40 bytes of the extensible header, sub-format PCM.
    QByteArray tail(24, '\0');
    tail[8] = 1;
    extensible.insert(36, tail);
    extensible[16] = 40;
    extensible.replace(36, 2, QByteArray("\x16\0", 2)); // cbSize 22
    QTest::newRow("16-bit mono") << WaveFile::Build(Silence(441, 2));
    QTest::newRow("8-bit") << WaveFile::Build(Silence(441, 1), 1, 1, 11025, 8);
    QTest::newRow("extensible PCM stereo") << extensible;
    // A writer that streamed the file may leave the data size too large.
    QByteArray tooLong = WaveFile::Build(Silence(441, 2));
    tooLong[40] = char(0xFF);
    tooLong[41] = char(0xFF);
    QTest::newRow("data size past the end") << tooLong;
}

void tst_soundcues::playableCues() {
    QFETCH(QByteArray, content);
    QVERIFY(WaveFile::Write(QStringLiteral("ok.wav"), content));
    // Without a sound server nothing is heard, and nothing is reported either.
    TSoundCues cues;
    cues.PlayCue(QStringLiteral("ok.wav"));
    cues.PlayCue(QStringLiteral("ok.wav"));
    // The player was handed that file: with the file gone, it opens it again from the
    // sound it kept.
    TMediaPlayer *player = Controls::Find<TMediaPlayer>(cues, QString());
    QVERIFY(player);
    QVERIFY(QFile::remove(QStringLiteral("ok.wav")));
    bool opened = true;
    try {
        player->Open();
    } catch (const EMCIDeviceError &e) {
        opened = false;
        qInfo("raised: %s", e.what());
    }
    QVERIFY(opened);
}

void tst_soundcues::fileReadAtItsFirstCueOnly_data() {
    QTest::addColumn<QString>("change"); // to the file or the folder after the first cue
    QTest::addColumn<bool>("raises");    // whether the next cue of that name raises

    // Once heard, a cue stays playable: it never becomes an error later in the game.
    QTest::newRow("file removed") << "remove" << false;
    QTest::newRow("file replaced by text") << "text" << false;
    QTest::newRow("file replaced by a folder") << "dir" << false;
    // The sound is kept for that file, not for the bare name.
    QTest::newRow("other folder, no such file") << "chdir" << true;
}

void tst_soundcues::fileReadAtItsFirstCueOnly() {
    QFETCH(QString, change);
    QFETCH(bool, raises);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    const QString name = QStringLiteral("once.wav");
    QVERIFY(WaveFile::Write(name, WaveFile::Build(Silence(441, 2))));
    TSoundCues cues;
    cues.PlayCue(name);

    if (change == QLatin1String("chdir")) {
        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(QDir::setCurrent(folder.filePath(QStringLiteral("other"))));
    } else {
        QVERIFY(QFile::remove(name));
        if (change == QLatin1String("text")) {
            QVERIFY(WaveFile::Write(name, "no longer a wave"));
        } else if (change == QLatin1String("dir")) {
            QVERIFY(QDir().mkdir(name));
        }
    }
    bool raised = false;
    try {
        cues.PlayCue(name);
        cues.PlayCue(name);
    } catch (const EMCIDeviceError &e) {
        raised = true;
        qInfo("raised: %s", e.what());
    }
    QVERIFY(QDir::setCurrent(Dir.path()));
    QCOMPARE(raised, raises);
}

void tst_soundcues::soundOffNeverOpensAFile() {
    TSoundCues cues;
    cues.miToggleSoundClick();
    QVERIFY(!cues.SoundOn());
    // Neither a missing file nor a broken one does harm, and the player is not touched:
    // it was handed not even the good file, so it still has none to open.
    QVERIFY(WaveFile::Write(QStringLiteral("broken.wav"), "not a wave"));
    QVERIFY(WaveFile::Write(QStringLiteral("fine.wav"), WaveFile::Build(Silence(441, 2))));
    cues.PlayCue(QStringLiteral("gone.wav"));
    cues.PlayCue(QStringLiteral("broken.wav"));
    cues.PlayCue(QStringLiteral("fine.wav"));
    TMediaPlayer *player = Controls::Find<TMediaPlayer>(cues, QString());
    QVERIFY(player);
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->Open());

    cues.miToggleSoundClick();
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, cues.PlayCue(QStringLiteral("gone.wav")));
}

void tst_soundcues::menuItemToggles() {
    TSoundCues cues;
    QAction *item = cues.ToggleAction();
    // The menu item is found by this name.
    QCOMPARE(item->objectName(), QStringLiteral("miToggleSound"));
    QCOMPARE(item->text(), QStringLiteral("Turn Off"));
    QVERIFY(cues.SoundOn());
    item->trigger();
    QCOMPARE(item->text(), QStringLiteral("Turn On"));
    QVERIFY(!cues.SoundOn());
    item->trigger();
    QCOMPARE(item->text(), QStringLiteral("Turn Off"));
    QVERIFY(cues.SoundOn());
}

QTEST_MAIN(tst_soundcues)
#include "tst_soundcues.moc"
