// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The Debian package as a player's system gets it: packed by CPack from this build's
// install rules into a scratch folder, unpacked there without installing (dpkg-deb -x),
// its files and control fields checked, its launcher started on a private virtual X
// server with a fresh data folder, and the whole judged by lintian.
#include "XSession.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QStringList kDataFiles = {"face1.bmp", "face2.bmp", "face3.bmp", "face4.bmp",
                                "face5.bmp", "face6.bmp", "dice.wav",  "ding.wav"};

// Generous: a sanitizer build on a loaded machine is slow to pack and to start.
constexpr int kWaitMs = 300000;

struct TRun {
    bool Ok = false;
    QByteArray Output;
};

TRun Run(const QString &program, const QStringList &args) {
    QProcess process;
    DieWithParent(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    TRun run;
    run.Ok = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
             process.exitCode() == 0;
    run.Output = process.readAll();
    return run;
}

// Every file under `root`, as paths relative to it.
QStringList FilesUnder(const QString &root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void holdsTheGameItsDataAndDesktopFiles();
    void holdsWhatTheInstallRulesInstall();
    void controlFields_data();
    void controlFields();
    void unpackedLauncherPlaysInFreshDataFolder();
    void lintianFindsNoError();

private:
    QTemporaryDir Scratch;
    QString Package;
    QString Root;
};

void TestPackage::initTestCase() {
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps", "Xvfb"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian packages dpkg-dev, xvfb)")
                                 .arg(QLatin1String(tool))));
        }
    }
    QVERIFY(Scratch.isValid());
    const QString out = Scratch.filePath(QStringLiteral("out"));
    const TRun pack =
        Run(QStringLiteral(QUINTARO_CPACK),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             QStringLiteral(QUINTARO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
    QVERIFY2(pack.Ok, pack.Output.constData());
    const QStringList debs =
        QDir(out).entryList({QStringLiteral("quintaro_*.deb")}, QDir::Files, QDir::Name);
    QCOMPARE(debs.size(), 1);
    Package = out + '/' + debs.first();
    Root = Scratch.filePath(QStringLiteral("root"));
    const TRun unpack = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), Package, Root});
    QVERIFY2(unpack.Ok, unpack.Output.constData());
}

void TestPackage::holdsTheGameItsDataAndDesktopFiles() {
    // Debian keeps the commands of games in /usr/games.
    QStringList held = {
        "usr/games/quintaro",
        "usr/libexec/quintaro/quintaro",
        "usr/libexec/quintaro/quintaro-failure-box",
        "usr/libexec/quintaro/libquintaro_audio.so",
        "usr/share/applications/org.example.quintaro.desktop",
        "usr/share/metainfo/org.example.quintaro.metainfo.xml",
        "usr/share/doc/quintaro/copyright",
        "usr/share/doc/quintaro/changelog.gz",
        "usr/share/man/man6/quintaro.6.gz",
    };
    for (const QString &f : kDataFiles) {
        held << QStringLiteral("usr/share/quintaro/") + f;
    }
    // Whatever the media generator makes is packed: the larger faces and every icon size.
    const QDir media(QStringLiteral(QUINTARO_MEDIA_DIR));
    for (const QString &f : media.entryList({QStringLiteral("face?@2x.bmp")}, QDir::Files)) {
        held << QStringLiteral("usr/share/quintaro/") + f;
    }
    const QRegularExpression iconName(QStringLiteral("^icon(\\d+)\\.png$"));
    int icons = 0;
    for (const QString &f : media.entryList({QStringLiteral("icon*.png")}, QDir::Files)) {
        const QRegularExpressionMatch m = iconName.match(f);
        if (!m.hasMatch()) {
            continue;
        }
        const int size = m.captured(1).toInt();
        const QString icon =
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/quintaro.png").arg(size);
        QVERIFY2(QImage(Root + '/' + icon).size() == QSize(size, size), qPrintable(icon));
        ++icons;
    }
    QVERIFY(icons >= 2);
    if (media.exists(QStringLiteral("icon.svg"))) {
        held << QStringLiteral("usr/share/icons/hicolor/scalable/apps/quintaro.svg");
    }
    for (const QString &f : held) {
        QVERIFY2(QFileInfo::exists(Root + '/' + f), qPrintable(f));
    }
    QVERIFY(QFileInfo(Root + QStringLiteral("/usr/games/quintaro")).isExecutable());
    QVERIFY(QFileInfo(Root + QStringLiteral("/usr/libexec/quintaro/quintaro")).isExecutable());

    // The menu entry starts a command the package holds, with an icon it holds.
    QSettings entry(Root + QStringLiteral("/usr/share/applications/org.example.quintaro.desktop"),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QVERIFY(QFileInfo(Root + QStringLiteral("/usr/games/") + entry.value("Exec").toString())
                .isExecutable());
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("quintaro"));
}

void TestPackage::holdsWhatTheInstallRulesInstall() {
    // Every install rule of the build (the game's own and any module's) reaches the
    // package, under /usr, and nothing else does.
    const QString prefix = Scratch.filePath(QStringLiteral("prefix"));
    const TRun install = Run(QStringLiteral(QUINTARO_CMAKE),
                             {QStringLiteral("--install"), QStringLiteral(QUINTARO_BUILD_DIR),
                              QStringLiteral("--prefix"), prefix});
    QVERIFY2(install.Ok, install.Output.constData());
    QStringList expected;
    for (QString f : FilesUnder(prefix)) {
        f.replace(QRegularExpression(QStringLiteral("^bin/quintaro$")),
                  QStringLiteral("games/quintaro"));
        expected << QStringLiteral("usr/") + f;
    }
    expected.sort();
    QCOMPARE(FilesUnder(Root), expected);
}

void TestPackage::controlFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("Package") << "Package"
                             << "^quintaro$";
    QTest::newRow("Version") << "Version"
                             << "^2\\.0\\.0\\.0$";
    QTest::newRow("Section") << "Section"
                             << "^games$";
    // Computed from the libraries the programs link, not written by hand.
    QTest::newRow("Depends on Qt Widgets") << "Depends"
                                           << "(^|, )libqt6widgets6 \\(>= [0-9.]+\\)";
    QTest::newRow("Depends on the C library") << "Depends"
                                              << "(^|, )libc6 \\(>= [0-9.]+\\)";
    QTest::newRow("Description") << "Description"
                                 << "^dice game .*\\n .+";
}

void TestPackage::controlFields() {
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const TRun show = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Package, field});
    QVERIFY2(show.Ok, show.Output.constData());
    const QString value = QString::fromUtf8(show.Output).trimmed();
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(), qPrintable(value));
}

void TestPackage::unpackedLauncherPlaysInFreshDataFolder() {
    TXvfb server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    TXClient client(server.Display());
    QVERIFY(client.IsConnected());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // libxkbcommon-x11 hands strndup an unterminated buffer, which is sound but trips the
    // sanitizers' strict string checks; see tst_executable.
    if (env.contains(QStringLiteral("ASAN_OPTIONS"))) {
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":strict_string_checks=0"));
    }
    const QString dataHome = Scratch.filePath(QStringLiteral("xdg"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    const QString folder = dataHome + QStringLiteral("/quintaro");

    QProcess game;
    DieWithParent(game);
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(Scratch.path());
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start(Root + QStringLiteral("/usr/games/quintaro"), {});
    QVERIFY2(game.waitForStarted(kWaitMs), qPrintable(game.errorString()));
    std::optional<std::uint32_t> window;
    QElapsedTimer clock;
    clock.start();
    while (!window && clock.elapsed() < kWaitMs && game.state() == QProcess::Running) {
        for (const TXClient::TWindow &w : client.VisibleWindows()) {
            if (w.Title == QLatin1String("Quintaro")) {
                window = w.Id;
            }
        }
        game.waitForFinished(10);
    }
    QVERIFY(window);
    const QFileInfo roster(folder + QStringLiteral("/PlayRec.inf"));
    QVERIFY(roster.exists());
    QCOMPARE(roster.size(), qint64(0));
    // The pictures and sounds are read from /usr/share/quintaro, not copied.
    for (const QString &f : kDataFiles) {
        QVERIFY2(!QFileInfo::exists(folder + '/' + f), qPrintable(f));
    }
    client.Close(*window);
    QVERIFY(game.waitForFinished(kWaitMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
}

void TestPackage::lintianFindsNoError() {
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty()) {
        QSKIP("lintian is not installed (Debian package lintian): the package is not judged");
    }
    QProcess judge;
    DieWithParent(judge);
    judge.setProcessChannelMode(QProcess::MergedChannels);
    judge.start(lintian, {QStringLiteral("--no-tag-display-limit"), Package});
    QVERIFY(judge.waitForFinished(kWaitMs));
    const QString said = QString::fromUtf8(judge.readAll());
    QVERIFY2(!QRegularExpression(QStringLiteral("(^|\\n)E: ")).match(said).hasMatch(),
             qPrintable(said));
    QVERIFY2(judge.exitCode() == 0, qPrintable(said));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
