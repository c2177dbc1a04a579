// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The real program as a player meets it: started on a private virtual X server in a
// folder of its own, closed with its frame's close box; and installed with
// `cmake --install`, started through the launcher.
#include "DataFileNames.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// The faces and the cues: what a game folder needs (the larger faces are optional).
const QStringList kDataFiles = DataFileNames::kFaces + DataFileNames::kCues;

// Generous: a sanitizer build on a loaded machine starts slowly. Only a broken start
// ever waits this long.
constexpr int kWaitMs = 60000;

} // namespace

class TestExecutable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsInItsFolderAndEndsWhenClosed_data();
    void startsInItsFolderAndEndsWhenClosed();
    void missingFaceShowsRuntimeErrorAndNoWindow();
    void installsProgramDataAndDesktopFiles();
    void launcherLoadsNoToolkit();
    void installedLauncherPlaysInUserDataFolder_data();
    void installedLauncherPlaysInUserDataFolder();
    void launcherClearsOldCopiesAndKeepsThePlayersOwn_data();
    void launcherClearsOldCopiesAndKeepsThePlayersOwn();
    void dataFolderThatIsTheInstallationKeepsItsFiles_data();
    void dataFolderThatIsTheInstallationKeepsItsFiles();
    void installedFaceMissingShowsRuntimeError();
    void launcherShowsWhyTheDataFolderFails_data();
    void launcherShowsWhyTheDataFolderFails();
    void commandLine_data();
    void commandLine();

private:
    QProcessEnvironment GameEnvironment() const;
    void Start(QProcess &game, const QString &program, const QString &folder,
               const QProcessEnvironment &env, const QStringList &args = {});
    // Waits until a visible window titled `title` appears and returns it; fails if a
    // window titled `forbidden` is seen in the meantime or the program ends.
    std::optional<std::uint32_t> WaitForWindow(const QString &title, QProcess &game,
                                               const QString &forbidden = {});
    void CloseAndExpect(std::uint32_t window, QProcess &game, int exitCode);

    // Installs the build into InstallRoot once, for every test that needs it.
    bool Installed();
    // A copy of the program in a folder of its own, with no pictures or sounds beside it.
    QString BareGame();
    // The files in `folder`, sorted.
    static QStringList FilesIn(const QString &folder);

    QTemporaryDir InstallRoot;
    bool InstallDone = false;
    QTemporaryDir BareRoot;
    std::unique_ptr<TXvfb> Server;
    std::unique_ptr<TXClient> Client;
};

void TestExecutable::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed (Debian package xvfb)");
    }
    const QString error = StartServerWithClient(Server, Client);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QProcessEnvironment TestExecutable::GameEnvironment() const {
    return ::GameEnvironment(Server->Display());
}

void TestExecutable::Start(QProcess &game, const QString &program, const QString &folder,
                           const QProcessEnvironment &env, const QStringList &args) {
    DieWithParent(game);
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(folder);
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start(program, args);
    QVERIFY2(game.waitForStarted(kWaitMs), qPrintable(game.errorString()));
}

std::optional<std::uint32_t> TestExecutable::WaitForWindow(const QString &title, QProcess &game,
                                                           const QString &forbidden) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs && game.state() == QProcess::Running) {
        std::optional<std::uint32_t> found;
        for (const TXClient::TWindow &w : Client->VisibleWindows()) {
            if (!forbidden.isEmpty() && w.Title == forbidden) {
                qWarning("window \"%s\" appeared", qPrintable(forbidden));
                return std::nullopt;
            }
            if (w.Title == title) {
                found = w.Id;
            }
        }
        if (found) {
            return found;
        }
        game.waitForFinished(10);
    }
    return std::nullopt;
}

void TestExecutable::CloseAndExpect(std::uint32_t window, QProcess &game, int exitCode) {
    Client->Close(window);
    QVERIFY(game.waitForFinished(kWaitMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), exitCode);
}

void TestExecutable::startsInItsFolderAndEndsWhenClosed_data() {
    QTest::addColumn<bool>("copies");
    // The build's program reads the pictures and sounds beside itself, unless the folder
    // it runs in has its own.
    QTest::newRow("pictures and sounds beside the program") << false;
    QTest::newRow("pictures and sounds in its folder") << true;
}

void TestExecutable::startsInItsFolderAndEndsWhenClosed() {
    QFETCH(bool, copies);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList expected = {"PlayRec.inf", "quintaro.lock"};
    if (copies) {
        for (const QString &f : kDataFiles) {
            QVERIFY(QFile::copy(QStringLiteral(QUINTARO_BIN_DIR "/") + f, folder.filePath(f)));
        }
        expected += kDataFiles;
        expected.sort();
    }
    QProcess game;
    Start(game, QStringLiteral(QUINTARO_GAME), folder.path(), GameEnvironment());
    const auto window = WaitForWindow(QStringLiteral("Quintaro"), game);
    QVERIFY(window);

    // Only the main window is on show; the dialogs wait hidden.
    QCOMPARE(Client->VisibleWindows().size(), std::size_t(1));
    const QFileInfo roster(folder.filePath(QStringLiteral("PlayRec.inf")));
    QVERIFY(roster.exists());
    QCOMPARE(roster.size(), qint64(0));
    QCOMPARE(FilesIn(folder.path()), expected);
    CloseAndExpect(*window, game, 0);
    expected.removeOne(QStringLiteral("quintaro.lock"));
    QCOMPARE(FilesIn(folder.path()), expected);
}

void TestExecutable::missingFaceShowsRuntimeErrorAndNoWindow() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &f : kDataFiles) {
        if (f != QLatin1String("face3.bmp")) {
            QVERIFY(QFile::copy(QStringLiteral(QUINTARO_BIN_DIR "/") + f, folder.filePath(f)));
        }
    }
    const QString program = BareGame();
    QVERIFY(!program.isEmpty());
    QProcess game;
    Start(game, program, folder.path(), GameEnvironment());
    const auto box = WaitForWindow(QStringLiteral("Error"), game, QStringLiteral("Quintaro"));
    QVERIFY(box);
    QCOMPARE(Client->VisibleWindows().size(), std::size_t(1));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("PlayRec.inf"))));
    CloseAndExpect(*box, game, 217);
}

QString TestExecutable::BareGame() {
    const QString program = BareRoot.filePath(QStringLiteral("quintaro"));
    if (!QFile::exists(program) && !QFile::copy(QStringLiteral(QUINTARO_GAME), program)) {
        return QString();
    }
    return program;
}

QStringList TestExecutable::FilesIn(const QString &folder) {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    return files;
}

bool TestExecutable::Installed() {
    if (!InstallDone) {
        InstallDone =
            InstallBuild(QStringLiteral(QUINTARO_CMAKE), QStringLiteral(QUINTARO_BUILD_DIR),
                         InstallRoot.filePath(QStringLiteral("prefix")), kWaitMs);
    }
    return InstallDone;
}

// Every start goes through the launcher before it becomes the game; linked with Qt it
// would load the toolkit twice.
void TestExecutable::launcherLoadsNoToolkit() {
    QVERIFY(Installed());
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {InstallRoot.filePath(QStringLiteral("prefix/bin/quintaro"))});
    QVERIFY(ldd.waitForFinished(30000));
    QCOMPARE(ldd.exitCode(), 0);
    const QByteArray libraries = ldd.readAllStandardOutput();
    QVERIFY2(libraries.contains("libc.so"), libraries.constData());
    QVERIFY2(!libraries.contains("libQt6"), libraries.constData());
}

void TestExecutable::installsProgramDataAndDesktopFiles() {
    QVERIFY(Installed());
    const QString prefix = InstallRoot.filePath(QStringLiteral("prefix"));
    QStringList installed = {
        "bin/quintaro",
        "libexec/quintaro/quintaro",
        "libexec/quintaro/quintaro-failure-box",
        "share/applications/" QUINTARO_APP_ID ".desktop",
        "share/metainfo/" QUINTARO_APP_ID ".metainfo.xml",
        "share/icons/hicolor/16x16/apps/quintaro.png",
        "share/icons/hicolor/32x32/apps/quintaro.png",
    };
    for (const QString &f : kDataFiles) {
        installed << QStringLiteral("share/quintaro/") + f;
    }
    for (const QString &f : installed) {
        QVERIFY2(QFileInfo::exists(prefix + '/' + f), qPrintable(f));
    }
    QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/quintaro")).isExecutable());
    QCOMPARE(QImage(prefix + QStringLiteral("/share/icons/hicolor/16x16/apps/quintaro.png")).size(),
             QSize(16, 16));
    QCOMPARE(QImage(prefix + QStringLiteral("/share/icons/hicolor/32x32/apps/quintaro.png")).size(),
             QSize(32, 32));

    // The desktop entry, the metainfo and the icons checked together as a software
    // centre reads them.
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty()) {
        QSKIP("appstreamcli is not installed (Debian package appstream): metadata not validated");
    }
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(appstream, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                               QStringLiteral("--pedantic"), prefix});
    QVERIFY(validate.waitForFinished(kWaitMs));
    QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
}

void TestExecutable::installedLauncherPlaysInUserDataFolder_data() {
    QTest::addColumn<bool>("xdgDataHome");
    QTest::addColumn<bool>("withoutProc");
    QTest::addColumn<bool>("byName"); // started by its bare name, found on PATH
    QTest::newRow("XDG_DATA_HOME set") << true << false << false;
    QTest::newRow("XDG_DATA_HOME unset: ~/.local/share") << false << false << false;
    // A bare chroot or a container may have no /proc: the launcher and the game then
    // find themselves by the path they were started by, or the launcher by the folder
    // on PATH that holds it, as the shell found it.
    QTest::newRow("no /proc") << true << true << false;
    QTest::newRow("no /proc, started by name through PATH") << true << true << true;
}

void TestExecutable::installedLauncherPlaysInUserDataFolder() {
    QFETCH(bool, xdgDataHome);
    QFETCH(bool, withoutProc);
    QFETCH(bool, byName);
    QVERIFY(Installed());
    const QString prefix = InstallRoot.filePath(QStringLiteral("prefix"));
    const QString launcher = prefix + QStringLiteral("/bin/quintaro");
    QString program = launcher;
    QStringList args;
    if (withoutProc) {
        // An empty file system over /proc, in a mount namespace that ends with the game.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty() || ::geteuid() != 0) {
            QSKIP("hiding /proc needs unshare (util-linux) and root");
        }
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS")) {
            QSKIP("a sanitized program needs /proc for itself");
        }
        program = unshare;
        args = QStringList{
            QStringLiteral("--mount"), QStringLiteral("--propagation"),
            QStringLiteral("private"), QStringLiteral("sh"),
            QStringLiteral("-c"),      QStringLiteral("mount -t tmpfs none /proc && exec \"$1\""),
            QStringLiteral("sh"),      byName ? QStringLiteral("quintaro") : launcher};
    }
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());

    // The data folder already holds a roster of one player, which is kept.
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString dataHome = xdgDataHome ? scratch.filePath(QStringLiteral("xdg"))
                                         : home + QStringLiteral("/.local/share");
    const QString folder = dataHome + QStringLiteral("/quintaro");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray roster(36, '\x01');
    {
        QFile file(folder + QStringLiteral("/PlayRec.inf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(roster), qint64(roster.size()));
    }

    QProcessEnvironment env = GameEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    if (xdgDataHome) {
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    } else {
        env.remove(QStringLiteral("XDG_DATA_HOME"));
    }
    if (byName) {
        env.insert(QStringLiteral("PATH"),
                   prefix + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
    }
    QProcess game;
    // Started from elsewhere: the launcher moves to the data folder itself.
    Start(game, program, scratch.path(), env, args);
    const auto window = WaitForWindow(QStringLiteral("Quintaro"), game);
    QVERIFY(window);
    // The pictures and sounds are read where they are installed: the folder holds the
    // game's own files only.
    QCOMPARE(FilesIn(folder), (QStringList{"PlayRec.inf", "quintaro.lock"}));
    CloseAndExpect(*window, game, 0);
    QCOMPARE(FilesIn(folder), QStringList{"PlayRec.inf"});

    QFile kept(folder + QStringLiteral("/PlayRec.inf"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), roster);
}

// What an earlier version left in the data folder, and what the player put there.
enum class TLeft { Copies, DamagedFace, Foreign };
Q_DECLARE_METATYPE(TLeft)

void TestExecutable::launcherClearsOldCopiesAndKeepsThePlayersOwn_data() {
    QTest::addColumn<TLeft>("left");
    QTest::newRow("the copies of the first version") << TLeft::Copies;
    // The game reads the folder's face before the installed one, so a face that is no
    // picture ends the start with the runtime error.
    QTest::newRow("a face of the player's own, and it is read") << TLeft::DamagedFace;
    QTest::newRow("a file of another name") << TLeft::Foreign;
}

void TestExecutable::launcherClearsOldCopiesAndKeepsThePlayersOwn() {
    QFETCH(TLeft, left);
    QVERIFY(Installed());
    const QString prefix = InstallRoot.filePath(QStringLiteral("prefix"));
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("xdg/quintaro"));
    QVERIFY(QDir().mkpath(folder));
    // The first version copied every installed picture and sound, the larger faces
    // among them; these are still the same bytes.
    const QStringList shipped =
        QDir(prefix + QStringLiteral("/share/quintaro"))
            .entryList({QStringLiteral("*.bmp"), QStringLiteral("*.wav")}, QDir::Files);
    QCOMPARE(shipped.size(), 14);
    for (const QString &f : shipped) {
        QVERIFY(QFile::copy(prefix + QStringLiteral("/share/quintaro/") + f, folder + '/' + f));
    }
    QStringList kept = {"PlayRec.inf"};
    const QByteArray own = "BM the player's own face 3";
    if (left == TLeft::DamagedFace) {
        QFile face(folder + QStringLiteral("/face3.bmp"));
        QVERIFY(face.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(face.write(own), qint64(own.size()));
        kept << QStringLiteral("face3.bmp");
    } else if (left == TLeft::Foreign) {
        QVERIFY(QFile::copy(prefix + QStringLiteral("/share/quintaro/face1.bmp"),
                            folder + QStringLiteral("/my face.bmp")));
        kept << QStringLiteral("my face.bmp");
    }
    kept.sort();

    QProcessEnvironment env = GameEnvironment();
    env.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("xdg")));
    QProcess game;
    Start(game, prefix + QStringLiteral("/bin/quintaro"), scratch.path(), env);
    if (left == TLeft::DamagedFace) {
        const auto box = WaitForWindow(QStringLiteral("Error"), game, QStringLiteral("Quintaro"));
        QVERIFY(box);
        CloseAndExpect(*box, game, 217);
    } else {
        const auto window = WaitForWindow(QStringLiteral("Quintaro"), game);
        QVERIFY(window);
        CloseAndExpect(*window, game, 0);
    }
    QCOMPARE(FilesIn(folder), left == TLeft::DamagedFace ? QStringList{"face3.bmp"} : kept);
    if (left == TLeft::DamagedFace) {
        QFile face(folder + QStringLiteral("/face3.bmp"));
        QVERIFY(face.open(QIODevice::ReadOnly));
        QCOMPARE(face.readAll(), own);
    }
}

// How the player's data folder is the installation's own data folder.
enum class TSameData { Prefix, Link, BindMount };
Q_DECLARE_METATYPE(TSameData)

void TestExecutable::dataFolderThatIsTheInstallationKeepsItsFiles_data() {
    QTest::addColumn<TSameData>("same");
    // Installed as the README tells, `cmake --install ... --prefix ~/.local`: the data
    // folder ~/.local/share/quintaro is where the pictures and sounds are installed.
    QTest::newRow("installed into ~/.local") << TSameData::Prefix;
    QTest::newRow("data folder a link to the installed one") << TSameData::Link;
    QTest::newRow("installed folder mounted on the data folder") << TSameData::BindMount;
}

void TestExecutable::dataFolderThatIsTheInstallationKeepsItsFiles() {
    QFETCH(TSameData, same);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString prefix =
        same == TSameData::Prefix ? home + QStringLiteral("/.local") : scratch.filePath("prefix");
    QVERIFY(InstallBuild(QStringLiteral(QUINTARO_CMAKE), QStringLiteral(QUINTARO_BUILD_DIR), prefix,
                         kWaitMs));
    const QString installed = prefix + QStringLiteral("/share/quintaro");
    const QStringList shipped =
        QDir(installed).entryList({QStringLiteral("*.bmp"), QStringLiteral("*.wav")}, QDir::Files);
    QCOMPARE(shipped.size(), 14);

    QProcessEnvironment env = GameEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    QString folder = home + QStringLiteral("/.local/share/quintaro");
    QString program = prefix + QStringLiteral("/bin/quintaro");
    QStringList args;
    if (same == TSameData::Prefix) {
        env.remove(QStringLiteral("XDG_DATA_HOME"));
    } else {
        const QString dataHome = scratch.filePath(QStringLiteral("xdg"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        folder = dataHome + QStringLiteral("/quintaro");
        QVERIFY(QDir().mkpath(dataHome));
    }
    if (same == TSameData::Link) {
        QVERIFY(QFile::link(installed, folder));
    } else if (same == TSameData::BindMount) {
        // In a mount namespace of each start's own, which ends with the game.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) {
            QSKIP("unshare is not installed (Debian package util-linux)");
        }
        QVERIFY(QDir().mkpath(folder));
        args = QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                           QStringLiteral("private")};
        if (::geteuid() != 0) {
            args.prepend(QStringLiteral("--map-root-user"));
        }
        QProcess probe;
        probe.start(unshare, args + QStringList{QStringLiteral("mount"), QStringLiteral("--bind"),
                                                installed, folder});
        if (!probe.waitForFinished(kWaitMs) || probe.exitCode() != 0) {
            QSKIP("no private mount namespace here (unshare --mount failed): the bind mount is "
                  "not tried");
        }
        args << QStringLiteral("sh") << QStringLiteral("-c")
             << QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\"") << QStringLiteral("sh")
             << installed << folder << program;
        program = unshare;
    }

    // Every start finds the installed pictures and sounds where they were installed.
    for (int start = 1; start <= 2; ++start) {
        QProcess game;
        Start(game, program, scratch.path(), env, args);
        const auto window =
            WaitForWindow(QStringLiteral("Quintaro"), game, QStringLiteral("Error"));
        QVERIFY2(window, qPrintable(QStringLiteral("start %1").arg(start)));
        CloseAndExpect(*window, game, 0);
        for (const QString &f : shipped) {
            QFile mine(installed + '/' + f);
            QFile built(QStringLiteral(QUINTARO_BIN_DIR "/") + f);
            QVERIFY2(mine.open(QIODevice::ReadOnly),
                     qPrintable(QStringLiteral("start %1: %2 is gone").arg(start).arg(f)));
            QVERIFY(built.open(QIODevice::ReadOnly));
            QVERIFY2(mine.readAll() == built.readAll(), qPrintable(f));
        }
    }
    QVERIFY(QFileInfo::exists(installed + QStringLiteral("/PlayRec.inf")));
}

// A face missing from the installation, and not in the data folder either.
void TestExecutable::installedFaceMissingShowsRuntimeError() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString prefix = scratch.filePath(QStringLiteral("prefix"));
    QVERIFY(InstallBuild(QStringLiteral(QUINTARO_CMAKE), QStringLiteral(QUINTARO_BUILD_DIR), prefix,
                         kWaitMs));
    QVERIFY(QFile::remove(prefix + QStringLiteral("/share/quintaro/face3.bmp")));

    QProcessEnvironment env = GameEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("xdg")));
    QProcess game;
    Start(game, prefix + QStringLiteral("/bin/quintaro"), scratch.path(), env);
    const auto box = WaitForWindow(QStringLiteral("Error"), game, QStringLiteral("Quintaro"));
    QVERIFY(box);
    QCOMPARE(Client->VisibleWindows().size(), std::size_t(1));
    CloseAndExpect(*box, game, 217);
    QCOMPARE(FilesIn(scratch.filePath(QStringLiteral("xdg/quintaro"))), QStringList());
}

// How the player's home is spoilt before the launcher runs.
enum class THome { FileInPlace, ReadOnly };
Q_DECLARE_METATYPE(THome)

void TestExecutable::launcherShowsWhyTheDataFolderFails_data() {
    QTest::addColumn<THome>("home");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the data folder should be")
        << THome::FileInPlace << "Not a directory";
    QTest::newRow("read-only home") << THome::ReadOnly << "Read-only file system";
}

void TestExecutable::launcherShowsWhyTheDataFolderFails() {
    QFETCH(THome, home);
    QFETCH(QString, reason);
    QVERIFY(Installed());
    const QString launcher =
        InstallRoot.filePath(QStringLiteral("prefix")) + QStringLiteral("/bin/quintaro");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString homeDir = scratch.filePath(QStringLiteral("home"));
    const QString folder = homeDir + QStringLiteral("/.local/share/quintaro");
    QVERIFY(QDir().mkpath(homeDir));

    QProcessEnvironment env = GameEnvironment();
    env.insert(QStringLiteral("HOME"), homeDir);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    QString program = launcher;
    QStringList args;
    if (home == THome::FileInPlace) {
        QVERIFY(QDir().mkpath(homeDir + QStringLiteral("/.local/share")));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // Root passes every permission check, so the home is a small read-only file
        // system of its own, mounted in a mount namespace that ends with the launcher.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) {
            QSKIP("unshare is not installed (Debian package util-linux)");
        }
        const QString script =
            QStringLiteral("mount -t tmpfs -o ro,size=64k quintaro \"$1\" && exec \"$2\"");
        args = QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                           QStringLiteral("private")};
        if (::geteuid() != 0) {
            args.prepend(QStringLiteral("--map-root-user"));
        }
        QProcess probe;
        probe.start(unshare,
                    args + QStringList{QStringLiteral("mount"), QStringLiteral("-t"),
                                       QStringLiteral("tmpfs"), QStringLiteral("none"), homeDir});
        if (!probe.waitForFinished(kWaitMs) || probe.exitCode() != 0) {
            QSKIP("no private mount namespace with a tmpfs here (unshare --mount failed): "
                  "the read-only and full home are not tried");
        }
        args << QStringLiteral("sh") << QStringLiteral("-c") << script << QStringLiteral("sh")
             << homeDir << launcher;
        program = unshare;
    }

    QProcess game;
    DieWithParent(game);
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(scratch.path());
    game.setProcessChannelMode(QProcess::SeparateChannels);
    game.start(program, args);
    QVERIFY2(game.waitForStarted(kWaitMs), qPrintable(game.errorString()));
    // The message box is the one window; the game itself never starts.
    const auto box = WaitForWindow(QStringLiteral("Quintaro"), game);
    QVERIFY(box);
    QCOMPARE(Client->VisibleWindows().size(), std::size_t(1));
    Client->Close(*box);
    QVERIFY(game.waitForFinished(kWaitMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    // The box says what stderr says: the folder and why.
    const QString said = QString::fromLocal8Bit(game.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("Folder: ") + folder + '\n'), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Reason: ") + reason + '\n'), qPrintable(said));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/PlayRec.inf")));
}

// Where a command line is tried.
enum class TProgram { Game, BareGame, Launcher };
Q_DECLARE_METATYPE(TProgram)

void TestExecutable::commandLine_data() {
    QTest::addColumn<TProgram>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display"); // "" none at all, "private" the test's own
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // what stdout must match
    QTest::addColumn<QString>("err"); // what stderr must match
    const QString usage = QStringLiteral("^Usage: quintaro \\[--help \\| --version\\]\\n(.+\\n)+$");
    const QString version = QStringLiteral("^quintaro 2\\.0\\.0\\.0\\n$");
    const QString nothing = QStringLiteral("^$");
    const QString noDisplay = QStringLiteral(
        "^quintaro: no display to show the game on \\(neither DISPLAY nor WAYLAND_DISPLAY is "
        "set\\)\\n$");
    const QString deadDisplay = QStringLiteral(
        "^quintaro: cannot open the display to show the game on \\(DISPLAY=:999\\)\\n$");
    // Help and version need no display, and start nothing.
    QTest::newRow("game --help") << TProgram::Game << QStringList{"--help"} << "" << 0 << usage
                                 << nothing;
    QTest::newRow("game -h") << TProgram::Game << QStringList{"-h"} << "" << 0 << usage << nothing;
    QTest::newRow("game --version")
        << TProgram::Game << QStringList{"--version"} << "" << 0 << version << nothing;
    QTest::newRow("launcher --help")
        << TProgram::Launcher << QStringList{"--help"} << "" << 0
        << QStringLiteral("^Usage: quintaro .*~/\\.local/share/quintaro") << nothing;
    QTest::newRow("launcher --version")
        << TProgram::Launcher << QStringList{"--version"} << "" << 0 << version << nothing;
    QTest::newRow("game without a display")
        << TProgram::Game << QStringList{} << "" << 1 << nothing << noDisplay;
    QTest::newRow("game on a display that does not answer")
        << TProgram::Game << QStringList{} << ":999" << 1 << nothing << deadDisplay;
    QTest::newRow("launcher without a display")
        << TProgram::Launcher << QStringList{} << "" << 1 << nothing << noDisplay;
    QTest::newRow("launcher on a display that does not answer")
        << TProgram::Launcher << QStringList{} << ":999" << 1 << nothing << deadDisplay;
    QTest::newRow("a face missing and no display")
        << TProgram::BareGame << QStringList{} << "" << 217 << nothing
        << QStringLiteral("^Runtime error 217 at [0-9A-F]{8}\\n$");

    // Anything else is refused with the usage line and the exit code 2, before a window
    // or a folder is made, also where a display is at hand.
    const auto refused = [](const char *what, const char *arg) {
        return QStringLiteral("^quintaro: %1 '%2'\\nUsage: quintaro \\[--help \\| --version\\]\\n"
                              "Try 'quintaro --help' for more\\.\\n$")
            .arg(QLatin1String(what), QRegularExpression::escape(QLatin1String(arg)));
    };
    for (const TProgram program : {TProgram::Game, TProgram::Launcher}) {
        const char *name = program == TProgram::Game ? "game" : "launcher";
        QTest::addRow("%s --bogus", name) << program << QStringList{"--bogus"} << "private" << 2
                                          << nothing << refused("unknown option", "--bogus");
        QTest::addRow("%s -v", name) << program << QStringList{"-v"} << "private" << 2 << nothing
                                     << refused("unknown option", "-v");
        QTest::addRow("%s foo", name) << program << QStringList{"foo"} << "private" << 2 << nothing
                                      << refused("unexpected argument", "foo");
        QTest::addRow("%s --help with an unknown option", name)
            << program << QStringList{"--help", "--bogus"} << "" << 2 << nothing
            << refused("unknown option", "--bogus");
        QTest::addRow("%s --version=1", name)
            << program << QStringList{"--version=1"} << "" << 2 << nothing
            << refused("unknown option", "--version=1");
        QTest::addRow("%s -- --help", name) << program << QStringList{"--", "--help"} << "" << 2
                                            << nothing << refused("unexpected argument", "--help");
    }
    // The toolkit's own options are not taken either.
    QTest::newRow("game -platform offscreen")
        << TProgram::Game << QStringList{"-platform", "offscreen"} << "private" << 2 << nothing
        << refused("unknown option", "-platform");
    // A control byte is not sent to the terminal.
    QTest::newRow("game with an escape in its argument")
        << TProgram::Game << QStringList{"\x1b[2J"} << "" << 2 << nothing
        << refused("unexpected argument", "?[2J");
    // A lone "--" ends the options: the start goes on, here to the missing display.
    QTest::newRow("game --") << TProgram::Game << QStringList{"--"} << "" << 1 << nothing
                             << noDisplay;
}

void TestExecutable::commandLine() {
    QFETCH(TProgram, program);
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QString path = QStringLiteral(QUINTARO_GAME);
    if (program == TProgram::Launcher) {
        QVERIFY(Installed());
        path = InstallRoot.filePath(QStringLiteral("prefix/bin/quintaro"));
    } else if (program == TProgram::BareGame) {
        path = BareGame();
        QVERIFY(!path.isEmpty());
    }
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("here"));
    QVERIFY(QDir().mkpath(folder));
    QProcessEnvironment env = GameEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    if (display == QLatin1String("private")) {
        env.insert(QStringLiteral("DISPLAY"), Server->Display());
    } else if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("XDG_DATA_HOME"));

    QProcess run;
    DieWithParent(run);
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(folder);
    run.start(path, args);
    QVERIFY2(run.waitForFinished(kWaitMs), qPrintable(run.errorString()));
    const QString said = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(run.readAllStandardError());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(
        run.exitCode() == exitCode,
        qPrintable(QStringLiteral("exit code %1, stderr: %2").arg(run.exitCode()).arg(complained)));
    QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption)
                 .match(said)
                 .hasMatch(),
             qPrintable(said));
    QVERIFY2(QRegularExpression(err).match(complained).hasMatch(), qPrintable(complained));
    // No window came up, and no roster was made, here or in a data folder.
    QCOMPARE(Client->VisibleWindows().size(), std::size_t(0));
    QCOMPARE(FilesIn(folder), QStringList());
    if (!args.isEmpty()) {
        QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("home/.local/share/quintaro"))));
    }
}

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
