// Quintaro - a dice game. MIT licence, see LICENSE.
//
// One game per folder, with real processes on a private virtual X server: a second start
// in a folder where a game runs brings that game to the front and ends; a game that was
// killed does not block the next start; games in two folders run side by side; and two
// launchers started at the same instant with a new data folder show one game. The socket
// through which a later start reaches the game is the user's alone, and a stray client
// holds up neither the game nor the starts after it.
#include "DataFileNames.h"
#include "XSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The faces and the cues: what a game folder needs (the larger faces are optional).
const QStringList kDataFiles = DataFileNames::kFaces + DataFileNames::kCues;
const QString kTitle = QStringLiteral("Quintaro");
const QString kLock = QStringLiteral("quintaro.lock");

// Generous: a sanitizer build on a loaded machine starts slowly. Only a broken start
// ever waits this long.
constexpr int kWaitMs = 60000;
constexpr int kTwinRounds = 10;

bool WaitUntil(const std::function<bool()> &done, int ms = kWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// Whether the process has ended. Without an event loop QProcess learns of it only when
// asked to wait, so this asks.
bool Ended(QProcess &process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(0);
}

QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A roster of one player, "Ann", high score 0.
QByteArray OnePlayer() {
    QByteArray record(36, '\0');
    record[0] = 3;
    record.replace(1, 3, "Ann");
    return record;
}

// The game's sockets in a folder: the entries named like them.
QStringList Sockets(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("quintaro-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

// A client of the socket at path, or -1.
int Connect(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(native.size()) >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end closed the connection (what it sent before is read over).
bool ClosedByPeer(int fd) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[64];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // Closed with bytes of ours still unread there, it resets the connection.
            if (got == 0 || (got < 0 && errno == ECONNRESET)) {
                return true;
            }
            if (got < 0) {
                return false;
            }
        }
    }
    return false;
}

} // namespace

class TestOneGame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondStartRaisesTheRunningGame();
    void secondStartRestoresAMinimizedGame();
    void startAfterAKilledGame_data();
    void startAfterAKilledGame();
    void gamesInTwoFoldersRunSideBySide();
    void folderHeldByAProgramThatDoesNotAnswer();
    void twinLaunchersShowOneGame();
    void socketIsTheUsersAlone_data();
    void socketIsTheUsersAlone();
    void strayClientsHoldUpNoStart();
    void foreignEntryAtTheSocketsPlace_data();
    void foreignEntryAtTheSocketsPlace();

private:
    QProcessEnvironment Environment() const;
    // A game folder with the pictures and sounds in it.
    std::unique_ptr<QTemporaryDir> GameFolder();
    std::unique_ptr<QProcess> Start(const QString &program, const QString &folder,
                                    const QStringList &args = {},
                                    const QProcessEnvironment &env = {});
    std::vector<std::uint32_t> GameWindows() const;
    // The one game window once the game shows it, or 0 when the game ended first.
    std::uint32_t ShownWindow(QProcess &game) const;
    void CloseAndExpectZero(std::uint32_t window, QProcess &game);
    // The environment of a game whose runtime folder and temp folder are these (an empty
    // runtime folder: none).
    QProcessEnvironment Places(const QString &runtime, const QString &temp) const;

    std::unique_ptr<TXvfb> Server;
    std::unique_ptr<TXClient> Client;
};

void TestOneGame::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed (Debian package xvfb)");
    }
    const QString error = StartServerWithClient(Server, Client);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QProcessEnvironment TestOneGame::Environment() const {
    return GameEnvironment(Server->Display());
}

std::unique_ptr<QTemporaryDir> TestOneGame::GameFolder() {
    auto folder = std::make_unique<QTemporaryDir>();
    for (const QString &f : kDataFiles) {
        if (!QFile::copy(QStringLiteral(QUINTARO_BIN_DIR "/") + f, folder->filePath(f))) {
            qWarning("cannot copy %s", qPrintable(f));
            return nullptr;
        }
    }
    return folder;
}

std::unique_ptr<QProcess> TestOneGame::Start(const QString &program, const QString &folder,
                                             const QStringList &args,
                                             const QProcessEnvironment &env) {
    auto process = std::make_unique<QProcess>();
    DieWithParent(*process);
    process->setProcessEnvironment(env.isEmpty() ? Environment() : env);
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, args);
    if (!process->waitForStarted(kWaitMs)) {
        qWarning("%s did not start: %s", qPrintable(program), qPrintable(process->errorString()));
        return nullptr;
    }
    return process;
}

std::vector<std::uint32_t> TestOneGame::GameWindows() const {
    std::vector<std::uint32_t> windows;
    for (const TXClient::TWindow &w : Client->VisibleWindows()) {
        if (w.Title == kTitle) {
            windows.push_back(w.Id);
        }
    }
    return windows;
}

std::uint32_t TestOneGame::ShownWindow(QProcess &game) const {
    if (!WaitUntil([&] { return GameWindows().size() == 1 || Ended(game); }) ||
        game.state() != QProcess::Running || GameWindows().size() != 1) {
        return 0;
    }
    return GameWindows().front();
}

void TestOneGame::CloseAndExpectZero(std::uint32_t window, QProcess &game) {
    Client->Close(window);
    QVERIFY(game.waitForFinished(kWaitMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
}

void TestOneGame::secondStartRaisesTheRunningGame() {
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    const QString roster = folder->filePath(QStringLiteral("PlayRec.inf"));
    {
        QFile file(roster);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(OnePlayer()), qint64(36));
    }
    const auto first = Start(QStringLiteral(QUINTARO_GAME), folder->path());
    QVERIFY(first);
    QVERIFY(WaitUntil([&] { return GameWindows().size() == 1; }));
    const std::uint32_t window = GameWindows().front();

    // Another program's window covers the game and has the keyboard.
    const std::uint32_t cover = Client->MapCover(1280, 1024);
    QCOMPARE(Client->VisibleWindows().back().Id, cover);

    const auto second = Start(QStringLiteral(QUINTARO_GAME), folder->path());
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kWaitMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The running game came to the front; no second window came. (Without a window
    // manager the keyboard focus follows the X server's timestamps, not the game: that
    // the game is made active is seen under a window manager, below.)
    QVERIFY(WaitUntil([&] { return Client->VisibleWindows().back().Id == window; }));
    QCOMPARE(GameWindows(), std::vector<std::uint32_t>{window});
    QCOMPARE(Read(roster), OnePlayer());
    QCOMPARE(first->state(), QProcess::Running);
    CloseAndExpectZero(window, *first);
    QCOMPARE(Read(roster), OnePlayer());
    QVERIFY(!QFile::exists(folder->filePath(kLock)));
}

// As on a desktop: a window manager, and the game minimized by the player.
void TestOneGame::secondStartRestoresAMinimizedGame() {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        QSKIP("openbox is not installed (Debian package openbox)");
    }
    TXvfb desktop;
    QString error;
    QVERIFY2(desktop.Start(&error, QStringLiteral("1280x1024"), true), qPrintable(error));
    const TXClient client(desktop.Display());
    QVERIFY(client.IsConnected());
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("DISPLAY"), desktop.Display());
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());

    const auto first = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(first);
    std::uint32_t window = 0;
    QVERIFY(WaitUntil([&] {
        for (std::uint32_t w : client.ManagedWindows()) {
            if (client.Title(w) == kTitle) {
                window = w;
            }
        }
        return window != 0;
    }));
    client.Minimize(window);
    QVERIFY(WaitUntil([&] { return client.IsMinimized(window); }));

    const auto second = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kWaitMs));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(WaitUntil([&] {
        return !client.IsMinimized(window) && client.ActiveWindow() == window &&
               client.ManagedWindows().back() == window;
    }));
    QCOMPARE(client.ManagedWindows(), std::vector<std::uint32_t>{window});
    client.Close(window);
    QVERIFY(first->waitForFinished(kWaitMs));
    QCOMPARE(first->exitCode(), 0);
}

void TestOneGame::startAfterAKilledGame_data() {
    QTest::addColumn<bool>("powerCut");
    QTest::newRow("killed with SIGKILL") << false;
    // The lock made, its bytes never written out: an empty file, from a start long ago.
    QTest::newRow("its lock emptied by a power cut") << true;
}

void TestOneGame::startAfterAKilledGame() {
    QFETCH(bool, powerCut);
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    if (powerCut) {
        QFile lock(folder->filePath(kLock));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    } else {
        const auto killed = Start(QStringLiteral(QUINTARO_GAME), folder->path());
        QVERIFY(killed);
        QVERIFY(WaitUntil([&] { return GameWindows().size() == 1; }));
        killed->kill();
        QVERIFY(killed->waitForFinished(kWaitMs));
        QVERIFY(WaitUntil([&] { return GameWindows().empty(); }));
    }
    // Killed, it could not take its lock away.
    QVERIFY(QFile::exists(folder->filePath(kLock)));

    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path());
    QVERIFY(game);
    const std::uint32_t window = ShownWindow(*game);
    QVERIFY(window != 0);

    // The new game answers in the killed one's place: a further start ends at once.
    const auto further = Start(QStringLiteral(QUINTARO_GAME), folder->path());
    QVERIFY(further);
    QVERIFY(further->waitForFinished(kWaitMs));
    QCOMPARE(further->exitCode(), 0);
    QCOMPARE(GameWindows(), std::vector<std::uint32_t>{window});
    CloseAndExpectZero(window, *game);
}

void TestOneGame::gamesInTwoFoldersRunSideBySide() {
    const auto one = GameFolder();
    const auto two = GameFolder();
    QVERIFY(one && two);
    const auto first = Start(QStringLiteral(QUINTARO_GAME), one->path());
    const auto second = Start(QStringLiteral(QUINTARO_GAME), two->path());
    QVERIFY(first && second);
    QVERIFY(WaitUntil([&] { return GameWindows().size() == 2; }));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
    const std::vector<std::uint32_t> windows = GameWindows();
    Client->Close(windows[0]);
    Client->Close(windows[1]);
    for (QProcess *game : {first.get(), second.get()}) {
        QVERIFY(game->waitForFinished(kWaitMs));
        QCOMPARE(game->exitStatus(), QProcess::NormalExit);
        QCOMPARE(game->exitCode(), 0);
    }
}

// The folder's lock is held by a live program that is no game (this test): the start
// gives up after a while, says so, and touches no roster.
void TestOneGame::folderHeldByAProgramThatDoesNotAnswer() {
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    QLockFile lock(folder->filePath(kLock));
    QVERIFY(lock.tryLock(0));
    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path());
    QVERIFY(game);
    std::uint32_t box = 0;
    QVERIFY(WaitUntil([&] {
        for (const TXClient::TWindow &w : Client->VisibleWindows()) {
            // The error box's caption is the program's name as it stands.
            box = w.Title == QLatin1String("quintaro") ? w.Id : box;
        }
        return box != 0 || Ended(*game);
    }));
    QCOMPARE(game->state(), QProcess::Running);
    Client->Close(box);
    QVERIFY(game->waitForFinished(kWaitMs));
    QCOMPARE(game->exitCode(), 1);
    QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("PlayRec.inf"))));
}

// The installed launcher, twice at the same instant with a data folder that does not
// exist yet, as a double click on the menu entry starts it; several rounds, since the
// two meet differently each time.
void TestOneGame::twinLaunchersShowOneGame() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString prefix = scratch.filePath(QStringLiteral("prefix"));
    QVERIFY(InstallBuild(QStringLiteral(QUINTARO_CMAKE), QStringLiteral(QUINTARO_BUILD_DIR), prefix,
                         kWaitMs));
    const QString launcher = prefix + QStringLiteral("/bin/quintaro");

    int failures = 0;
    for (int round = 1; round <= kTwinRounds; ++round) {
        const QString dataHome = scratch.filePath(QStringLiteral("xdg%1").arg(round));
        const QString gate = scratch.filePath(QStringLiteral("go%1").arg(round));
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // Both wait for the gate file and go the moment it is there.
        const QStringList args = {QStringLiteral("-c"),
                                  QStringLiteral("until [ -e \"$0\" ]; do :; done; exec \"$1\""),
                                  gate, launcher};
        std::unique_ptr<QProcess> twins[] = {
            Start(QStringLiteral("sh"), scratch.path(), args, env),
            Start(QStringLiteral("sh"), scratch.path(), args, env)};
        QVERIFY(twins[0] && twins[1]);
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));

        // One of the two ends by itself, or two windows come (two games, or a game and a
        // failure's box).
        WaitUntil(
            [&] { return Ended(*twins[0]) || Ended(*twins[1]) || GameWindows().size() >= 2; });
        WaitUntil([&] { return !GameWindows().empty() || (Ended(*twins[0]) && Ended(*twins[1])); });
        const std::size_t windows = GameWindows().size();
        for (std::uint32_t w : GameWindows()) {
            Client->Close(w);
        }
        int codes[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            if (!twins[i]->waitForFinished(kWaitMs)) {
                twins[i]->kill();
                twins[i]->waitForFinished(kWaitMs);
            }
            codes[i] = twins[i]->exitStatus() == QProcess::NormalExit ? twins[i]->exitCode() : -1;
        }
        const bool good = windows == 1 && codes[0] == 0 && codes[1] == 0;
        failures += good ? 0 : 1;
        qInfo("round %d: %zu window(s) titled Quintaro, exit codes %d and %d%s", round, windows,
              codes[0], codes[1], good ? "" : "  <- failed");
        QVERIFY(WaitUntil([&] { return GameWindows().empty(); }));
    }
    QCOMPARE(failures, 0);
}

QProcessEnvironment TestOneGame::Places(const QString &runtime, const QString &temp) const {
    QProcessEnvironment env = Environment();
    if (runtime.isEmpty()) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    env.insert(QStringLiteral("TMPDIR"), temp);
    return env;
}

void TestOneGame::socketIsTheUsersAlone_data() {
    QTest::addColumn<QString>("runtime"); // beneath the scratch folder; empty: none
    QTest::addColumn<int>("mode");        // of the runtime folder
    QTest::addColumn<bool>("inRuntime");  // where the socket belongs: else the temp folder

    QTest::newRow("private runtime folder") << "run" << 0700 << true;
    QTest::newRow("runtime folder open to others") << "run" << 0755 << false;
    QTest::newRow("no runtime folder") << QString() << 0 << false;
    QTest::newRow("runtime folder too deep for a socket address")
        << QStringLiteral("run/") + QString(100, QLatin1Char('d')) << 0700 << false;
}

void TestOneGame::socketIsTheUsersAlone() {
    QFETCH(QString, runtime);
    QFETCH(int, mode);
    QFETCH(bool, inRuntime);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString temp = scratch.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    QString run;
    if (!runtime.isEmpty()) {
        run = scratch.filePath(runtime);
        QVERIFY(QDir().mkpath(run));
        QCOMPARE(::chmod(QFile::encodeName(run).constData(), mode_t(mode)), 0);
    }
    const QString home = inRuntime ? run : temp;
    const QString other = inRuntime ? temp : run;
    const QProcessEnvironment env = Places(run, temp);
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());

    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(game);
    const std::uint32_t window = ShownWindow(*game);
    QVERIFY(window != 0);
    const QStringList sockets = Sockets(home);
    QCOMPARE(sockets.size(), 1);
    if (!other.isEmpty()) {
        QCOMPARE(Sockets(other), QStringList());
    }
    struct stat status {};
    QCOMPARE(
        ::lstat(QFile::encodeName(home + QLatin1Char('/') + sockets.front()).constData(), &status),
        0);
    QVERIFY(S_ISSOCK(status.st_mode));
    QCOMPARE(status.st_uid, ::getuid());
    QCOMPARE(status.st_mode & 07777, mode_t(0600));

    // A later start with the same places finds it.
    const auto second = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kWaitMs));
    QCOMPARE(second->exitCode(), 0);
    CloseAndExpectZero(window, *game);
    QCOMPARE(Sockets(home), QStringList());
}

// Connections that send nothing, or something else than the request: the next start is
// answered all the same, and a client with a wrong request is sent away.
void TestOneGame::strayClientsHoldUpNoStart() {
    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QProcessEnvironment env = Places(run.path(), run.path());
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(game);
    const std::uint32_t window = ShownWindow(*game);
    QVERIFY(window != 0);
    QCOMPARE(Sockets(run.path()).size(), 1);
    const QString path = run.filePath(Sockets(run.path()).front());

    const int silent = Connect(path);
    const int halfRequest = Connect(path);
    const int wrong = Connect(path);
    const int flood = Connect(path);
    QVERIFY(silent >= 0 && halfRequest >= 0 && wrong >= 0 && flood >= 0);
    QCOMPARE(::write(halfRequest, "rai", 3), ssize_t(3));
    QCOMPARE(::write(wrong, "rise\n", 5), ssize_t(5));
    const QByteArray lots(4096, 'x');
    QCOMPARE(::write(flood, lots.constData(), std::size_t(lots.size())), ssize_t(lots.size()));
    QVERIFY(ClosedByPeer(wrong));
    QVERIFY(ClosedByPeer(flood));

    const auto second = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kWaitMs));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(GameWindows(), std::vector<std::uint32_t>{window});
    for (int fd : {silent, halfRequest, wrong, flood}) {
        ::close(fd);
    }
    CloseAndExpectZero(window, *game);
}

void TestOneGame::foreignEntryAtTheSocketsPlace_data() {
    QTest::addColumn<bool>("link"); // a link to a file of the user's; else a plain file
    QTest::newRow("a link") << true;
    QTest::newRow("a plain file") << false;
}

// Whatever stands in the socket's place and is no socket of the user's stays: the game
// runs without being reachable, and the lock alone keeps the folder.
void TestOneGame::foreignEntryAtTheSocketsPlace() {
    QFETCH(bool, link);
    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QProcessEnvironment env = Places(run.path(), run.path());
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());

    // The socket's name, from a game that ran in this folder before.
    QString name;
    {
        const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
        QVERIFY(game);
        const std::uint32_t window = ShownWindow(*game);
        QVERIFY(window != 0);
        QCOMPARE(Sockets(run.path()).size(), 1);
        name = Sockets(run.path()).front();
        CloseAndExpectZero(window, *game);
    }
    const QString place = run.filePath(name);
    const QString target = run.filePath(QStringLiteral("precious"));
    const QByteArray contents("the user's own words\n");
    {
        QFile file(link ? target : place);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }
    if (link) {
        QVERIFY(QFile::link(target, place));
    }

    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(game);
    QVERIFY(ShownWindow(*game) != 0);
    const QFileInfo entry(place);
    QCOMPARE(entry.isSymLink(), link);
    QCOMPARE(Read(place), contents);
    CloseAndExpectZero(GameWindows().front(), *game);
    QCOMPARE(QFileInfo(place).isSymLink(), link);
    QCOMPARE(Read(place), contents);
}

QTEST_GUILESS_MAIN(TestOneGame)
#include "tst_onegame.moc"
