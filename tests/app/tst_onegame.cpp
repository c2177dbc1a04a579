// Quintaro - a dice game. MIT licence, see LICENSE.
//
// One game per folder, with real processes on a private virtual X server: a second start
// in a folder where a game runs brings that game to the front and ends; a game that was
// killed does not block the next start; games in two folders run side by side; and two
// launchers started at the same instant with a new data folder show one game. Every kind
// of folder and lock a player meets gives one game, or a box that says what holds the
// folder, within a bound, never two games. The socket through which a later start
// reaches the game is the user's alone, and a stray client holds up neither the game nor
// the starts after it.
#include "DataFileNames.h"
#include "XSession.h"

#include <QCryptographicHash>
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

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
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

QByteArray Native(const QString &path) {
    return QFile::encodeName(path);
}

// The folders a game's sockets live in, beneath a runtime folder and a temp folder.
QString RuntimeSockets(const QString &runtime) {
    return runtime + QStringLiteral("/quintaro");
}
QString TempSockets(const QString &temp) {
    return temp + QStringLiteral("/quintaro-") + QString::number(::getuid());
}

// The game's sockets in one of those folders, as paths.
QStringList Sockets(const QString &folder) {
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("game-*")}, QDir::System)) {
        paths << folder + QLatin1Char('/') + name;
    }
    return paths;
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

// The other user of the machine, for the folders a player cannot write and for what
// another user puts in a game's way.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

bool IsRoot() {
    return ::geteuid() == 0;
}

bool Exists(const QByteArray &path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

mode_t Kind(const QString &path) {
    struct stat status {};
    return ::lstat(Native(path).constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

uid_t Owner(const QString &path) {
    struct stat status {};
    return ::lstat(Native(path).constData(), &status) == 0 ? status.st_uid : uid_t(-1);
}

// A file between two paths given as bytes, which QFile cannot name when they are not
// UTF-8.
bool CopyBytes(const QByteArray &from, const QByteArray &to) {
    const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const int target = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool good = source >= 0 && target >= 0;
    char buffer[65536];
    ssize_t got = 0;
    while (good && (got = ::read(source, buffer, sizeof buffer)) > 0) {
        good = ::write(target, buffer, std::size_t(got)) == got;
    }
    good = good && got == 0;
    if (source >= 0) {
        ::close(source);
    }
    if (target >= 0) {
        ::close(target);
    }
    return good;
}

// Empties and removes a folder of plain files named by bytes.
void RemoveBytesFolder(const QByteArray &folder) {
    if (DIR *entries = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                ::unlink((folder + '/' + entry->d_name).constData());
            }
        }
        ::closedir(entries);
    }
    ::rmdir(folder.constData());
}

// A name for the folder's socket that anyone can work out (the user's id and the folder's
// path hashed) in the shared temp folder, where another user may put anything first.
QString PredictablePlace(const QString &temp, const QString &folder) {
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(folder).canonicalFilePath().toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return temp + QStringLiteral("/quintaro-%1-").arg(::getuid()) + QString::fromLatin1(digest);
}

// A socket listening at path, made by this process; with `as` another user, the
// listener's credentials, which its clients see, are that user's. -1 when it cannot.
int ListenAt(const QString &path, uid_t as = ::geteuid()) {
    const QByteArray native = Native(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(native.size()) >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const uid_t self = ::geteuid();
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        (as != self && ::seteuid(as) != 0)) {
        ::close(fd);
        return -1;
    }
    const bool listening = ::listen(fd, 16) == 0;
    if (as != self && ::seteuid(self) != 0) {
        qFatal("cannot become user %u again", unsigned(self));
    }
    if (!listening) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Answers every waiting client of a listening socket as the folder's game would.
void AnswerRaised(int listening) {
    for (int fd; (fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        char request[16];
        if (::read(fd, request, sizeof request) > 0 && ::write(fd, "raised\n", 7) != 7) {
            qWarning("the answer did not go: %s", std::strerror(errno));
        }
        ::close(fd);
    }
}

// Holds a kernel lock on the file, as a running game does; the descriptor, or -1.
int HoldLock(const QString &path, const QByteArray &contents) {
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 ||
        ::write(fd, contents.constData(), std::size_t(contents.size())) != contents.size() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the start says on stderr while it waits, and when it gives up.
const QByteArray kNoticeLine = "quintaro: Waiting for the game in the folder ";
const QByteArray kGiveUpLine = "so this start ends";

// Each way a folder, its lock or the socket's places can be found at a start.
enum class TSetup {
    EmptyLock,
    FutureLock,
    LockIsAFolder,
    ReadOnlyFolder,
    ReadOnlyFolderEmptyLock,
    NonUtf8Folder,
    BindMount,
    SecondWithoutRuntime,
    FirstWithoutRuntime,
    SharedNameSocket,
    SharedNameFile,
    SharedNameFolder,
    SharedNameLink,
    TempPlaceOtherUsersWithRuntime,
    TempPlaceOtherUsers,
    TempPlaceLink,
    TempPlaceFile,
    TempPlaceOpen,
    HeldNewEmpty,
    HeldLongAgo,
    HungGame,
    ForeignAnswer,
};
// A game, to which a second start hands over and ends with 0; or a box that tells what
// holds the folder, after a notice while the start waits, and the end with 1.
enum class TOutcome { OneGame, Box };

// What the other end sent until it closed the connection.
QByteArray ReadToEnd(int fd) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) {
                return got;
            }
            if (n < 0) {
                return got + "(read failed)";
            }
            got.append(buffer, n);
        }
    }
    return got + "(still open)";
}

} // namespace

Q_DECLARE_METATYPE(TSetup)
Q_DECLARE_METATYPE(TOutcome)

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
    void anotherUsersRequestIsRefused();
    void foreignEntryAtTheSocketsPlace_data();
    void foreignEntryAtTheSocketsPlace();
    void everyStartGivesOneGameOrABox_data();
    void everyStartGivesOneGameOrABox();

private:
    QProcessEnvironment Environment() const;
    // A game folder with the pictures and sounds in it.
    std::unique_ptr<QTemporaryDir> GameFolder();
    // With errorLog, its standard error goes to that file; asPlayer runs it as the other
    // user when this test runs as root.
    std::unique_ptr<QProcess> Start(const QString &program, const QString &folder,
                                    const QStringList &args = {},
                                    const QProcessEnvironment &env = {},
                                    const QString &errorLog = {}, bool asPlayer = false);
    std::vector<std::uint32_t> GameWindows() const;
    // The one game window once the game shows it, or 0 when the game ended first.
    std::uint32_t ShownWindow(QProcess &game) const;
    void CloseAndExpectZero(std::uint32_t window, QProcess &game);
    // The environment of a game whose runtime folder and temp folder are these (an empty
    // runtime folder: none).
    QProcessEnvironment Places(const QString &runtime, const QString &temp) const;
    // Whether the start, which finds the folder held, shows a notice while it waits and
    // then the box, which this closes, and ends. `tick` runs at each look.
    bool AnswersWithTheBox(
        QProcess &start, const QString &errorLog, const std::function<void()> &tick = [] {});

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
                                             const QProcessEnvironment &env,
                                             const QString &errorLog, bool asPlayer) {
    auto process = std::make_unique<QProcess>();
    DieWithParent(*process);
    if (asPlayer && IsRoot()) {
        // A change of user clears the parent-death signal: it is set again after it.
        process->setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 ||
                ::setuid(kOtherUser) != 0) {
                ::_exit(127);
            }
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }
    process->setProcessEnvironment(env.isEmpty() ? Environment() : env);
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(errorLog.isEmpty() ? QProcess::ForwardedChannels
                                                      : QProcess::ForwardedOutputChannel);
    if (!errorLog.isEmpty()) {
        process->setStandardErrorFile(errorLog);
    }
    process->start(program, args);
    if (!process->waitForStarted(kWaitMs)) {
        qWarning("%s did not start: %s", qPrintable(program), qPrintable(process->errorString()));
        return nullptr;
    }
    return process;
}

bool TestOneGame::AnswersWithTheBox(QProcess &start, const QString &errorLog,
                                    const std::function<void()> &tick) {
    bool noticeShown = false;
    std::vector<std::uint32_t> closed;
    const bool ended = WaitUntil([&] {
        tick();
        const QByteArray said = Read(errorLog);
        const bool waiting = said.contains(kNoticeLine);
        const bool gaveUp = said.contains(kGiveUpLine);
        // The notice and the box carry the program's name as it stands; the notice goes
        // before the box comes.
        for (const TXClient::TWindow &w : Client->VisibleWindows()) {
            if (w.Title != QLatin1String("quintaro")) {
                continue;
            }
            if (!gaveUp) {
                noticeShown = noticeShown || waiting;
            } else if (std::find(closed.begin(), closed.end(), w.Id) == closed.end()) {
                Client->Close(w.Id);
                closed.push_back(w.Id);
            }
        }
        return Ended(start);
    });
    const QByteArray said = Read(errorLog);
    if (!ended || !noticeShown || start.exitStatus() != QProcess::NormalExit ||
        !said.contains(kGiveUpLine) || said.indexOf(kNoticeLine) > said.indexOf(kGiveUpLine)) {
        qWarning("ended: %d, notice shown: %d, said: %s", ended, noticeShown, said.constData());
        return false;
    }
    return true;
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

// The folder's lock is held by a live program that is no game (this test, through Qt's
// own lock file): the start gives up after a while, says so, and touches no roster.
void TestOneGame::folderHeldByAProgramThatDoesNotAnswer() {
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    QLockFile lock(folder->filePath(kLock));
    QVERIFY(lock.tryLock(0));
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString log = scratch.filePath(QStringLiteral("stderr"));
    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, {}, log);
    QVERIFY(game);
    QVERIFY(AnswersWithTheBox(*game, log));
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
    QTest::addColumn<bool>("inRuntime");  // whether a socket belongs there too

    QTest::newRow("private runtime folder") << "run" << 0700 << true;
    // The socket's own folder in it is private all the same.
    QTest::newRow("runtime folder open to others") << "run" << 0755 << true;
    QTest::newRow("no runtime folder") << QString() << 0 << false;
    QTest::newRow("runtime folder too deep for a socket address")
        << QStringLiteral("run/") + QString(100, QLatin1Char('d')) << 0700 << false;
}

// The game listens in a folder of the user's own in the temp folder, and in one in the
// runtime folder when it has one: each a real folder, the user's, closed to others, with
// a socket only the user may use.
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
        QCOMPARE(::chmod(Native(run).constData(), mode_t(mode)), 0);
    }
    const QProcessEnvironment env = Places(run, temp);
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());

    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(game);
    const std::uint32_t window = ShownWindow(*game);
    QVERIFY(window != 0);
    QStringList homes = {TempSockets(temp)};
    if (inRuntime) {
        homes << RuntimeSockets(run);
    } else if (!run.isEmpty()) {
        QCOMPARE(Sockets(RuntimeSockets(run)), QStringList());
    }
    for (const QString &home : homes) {
        struct stat status {};
        QCOMPARE(::lstat(Native(home).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, ::getuid());
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        const QStringList sockets = Sockets(home);
        QCOMPARE(sockets.size(), 1);
        QCOMPARE(::lstat(Native(sockets.front()).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_uid, ::getuid());
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }

    // A later start with the same places finds it.
    const auto second = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kWaitMs));
    QCOMPARE(second->exitCode(), 0);
    CloseAndExpectZero(window, *game);
    for (const QString &home : homes) {
        QCOMPARE(Sockets(home), QStringList());
    }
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
    QCOMPARE(Sockets(RuntimeSockets(run.path())).size(), 1);
    const QString path = Sockets(RuntimeSockets(run.path())).front();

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

// Another user who reaches the game's socket (its folder and its mode opened by root
// here) is sent away unanswered; the user's own request is answered.
void TestOneGame::anotherUsersRequestIsRefused() {
    if (!IsRoot()) {
        QSKIP("only root can connect as another user");
    }
    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QProcessEnvironment env = Places(run.path(), run.path());
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(game);
    const std::uint32_t window = ShownWindow(*game);
    QVERIFY(window != 0);
    QCOMPARE(Sockets(RuntimeSockets(run.path())).size(), 1);
    const QString path = Sockets(RuntimeSockets(run.path())).front();
    for (const QString &entry : {run.path(), RuntimeSockets(run.path())}) {
        QCOMPARE(::chmod(Native(entry).constData(), 0711), 0);
    }
    QCOMPARE(::chmod(Native(path).constData(), 0666), 0);

    // The connection's credentials are the effective user's at the connect.
    QCOMPARE(::seteuid(kOtherUser), 0);
    const int theirs = Connect(path);
    QCOMPARE(::seteuid(0), 0);
    QVERIFY(theirs >= 0);
    // The game may have closed the connection already: then the request does not go.
    ::send(theirs, "raise\n", 6, MSG_NOSIGNAL);
    QCOMPARE(ReadToEnd(theirs), QByteArray());
    ::close(theirs);

    const int ours = Connect(path);
    QVERIFY(ours >= 0);
    QCOMPARE(::write(ours, "raise\n", 6), ssize_t(6));
    QCOMPARE(ReadToEnd(ours), QByteArray("raised\n"));
    ::close(ours);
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

    // The socket's places, from a game that ran in this folder before.
    QStringList places;
    {
        const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
        QVERIFY(game);
        const std::uint32_t window = ShownWindow(*game);
        QVERIFY(window != 0);
        places = Sockets(RuntimeSockets(run.path())) + Sockets(TempSockets(run.path()));
        QCOMPARE(places.size(), 2);
        CloseAndExpectZero(window, *game);
    }
    const QString target = run.filePath(QStringLiteral("precious"));
    const QByteArray contents("the user's own words\n");
    for (const QString &place : places) {
        if (link) {
            QVERIFY(QFile::link(target, place));
            continue;
        }
        QFile file(place);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }
    if (link) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }

    const auto game = Start(QStringLiteral(QUINTARO_GAME), folder->path(), {}, env);
    QVERIFY(game);
    QVERIFY(ShownWindow(*game) != 0);
    for (const QString &place : places) {
        QCOMPARE(QFileInfo(place).isSymLink(), link);
        QCOMPARE(Read(place), contents);
    }
    CloseAndExpectZero(GameWindows().front(), *game);
    for (const QString &place : places) {
        QCOMPARE(QFileInfo(place).isSymLink(), link);
        QCOMPARE(Read(place), contents);
    }
}

void TestOneGame::everyStartGivesOneGameOrABox_data() {
    QTest::addColumn<TSetup>("setup");
    QTest::addColumn<TOutcome>("outcome");
    QTest::addColumn<bool>("gameFirst"); // a game is started first; else the folder is held

    const auto row = [](const char *name, TSetup setup, TOutcome outcome, bool gameFirst) {
        QTest::newRow(name) << setup << outcome << gameFirst;
    };
    using S = TSetup;
    using O = TOutcome;
    row("empty lock file, made just now", S::EmptyLock, O::OneGame, true);
    row("empty lock file dated a day ahead", S::FutureLock, O::OneGame, true);
    row("a folder named quintaro.lock", S::LockIsAFolder, O::OneGame, true);
    row("read-only folder, writable roster", S::ReadOnlyFolder, O::OneGame, true);
    row("read-only folder with an empty lock file in it", S::ReadOnlyFolderEmptyLock, O::OneGame,
        true);
    row("folder name that is not UTF-8", S::NonUtf8Folder, O::OneGame, true);
    row("second start through a bind mount", S::BindMount, O::OneGame, true);
    row("second start without the runtime folder", S::SecondWithoutRuntime, O::OneGame, true);
    row("first start without the runtime folder", S::FirstWithoutRuntime, O::OneGame, true);
    row("another user's socket at a predictable name in the temp folder", S::SharedNameSocket,
        O::OneGame, true);
    row("another user's file at a predictable name in the temp folder", S::SharedNameFile,
        O::OneGame, true);
    row("another user's folder at a predictable name in the temp folder", S::SharedNameFolder,
        O::OneGame, true);
    row("another user's link at a predictable name in the temp folder", S::SharedNameLink,
        O::OneGame, true);
    row("temp socket folder taken by another user, runtime folder free",
        S::TempPlaceOtherUsersWithRuntime, O::OneGame, true);
    // Without a runtime folder the game cannot be reached: the second start says so.
    row("temp socket folder taken by another user", S::TempPlaceOtherUsers, O::Box, true);
    row("temp socket folder is a link", S::TempPlaceLink, O::Box, true);
    row("temp socket folder is a file", S::TempPlaceFile, O::Box, true);
    row("temp socket folder open to others", S::TempPlaceOpen, O::Box, true);
    // A live holder is never overruled, however young or old its lock.
    row("held by a program, its lock new and empty", S::HeldNewEmpty, O::Box, false);
    row("held by a program, its lock an hour old", S::HeldLongAgo, O::Box, false);
    row("a game that hangs", S::HungGame, O::Box, true);
    row("held, and another user answers at the game's socket", S::ForeignAnswer, O::Box, false);
}

void TestOneGame::everyStartGivesOneGameOrABox() {
    QFETCH(TSetup, setup);
    QFETCH(TOutcome, outcome);
    QFETCH(bool, gameFirst);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Open to the other user, for the rows that play as that user.
    QCOMPARE(::chmod(Native(scratch.path()).constData(), 0755), 0);
    const QString temp = scratch.filePath(QStringLiteral("tmp"));
    const QString run = scratch.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(temp) && QDir().mkpath(run));
    QCOMPARE(::chmod(Native(run).constData(), 0700), 0);
    const auto folder = GameFolder();
    QVERIFY(folder && folder->isValid());
    QCOMPARE(::chmod(Native(folder->path()).constData(), 0755), 0);
    const QString lock = folder->filePath(kLock);
    const QString roster = folder->filePath(QStringLiteral("PlayRec.inf"));

    QString first = folder->path();
    QString second = folder->path();
    QProcessEnvironment firstEnv = Places(run, temp);
    QProcessEnvironment secondEnv = firstEnv;
    bool asPlayer = false;
    std::function<bool()> whileRunning = [] { return true; };
    std::function<bool()> afterwards = [] { return true; };
    std::function<void()> tick = [] {};
    std::vector<std::function<void()>> cleanUp;
    const auto closing = qScopeGuard([&] {
        for (auto it = cleanUp.rbegin(); it != cleanUp.rend(); ++it) {
            (*it)();
        }
    });
    const auto holdFd = [&](int fd) { cleanUp.push_back([fd] { ::close(fd); }); };
    // The entry another user left in the game's way stays as it was.
    const auto staysAsItWas = [&](const QString &place) {
        const mode_t kind = Kind(place);
        const uid_t owner = Owner(place);
        afterwards = [place, kind, owner] {
            return kind != 0 && Kind(place) == kind && Owner(place) == owner;
        };
    };
    const auto makeOthers = [](const QString &place) {
        return !IsRoot() || ::lchown(Native(place).constData(), kOtherUser, kOtherGroup) == 0;
    };

    switch (setup) {
    case TSetup::EmptyLock:
    case TSetup::FutureLock: {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (setup == TSetup::FutureLock) {
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(1),
                                     QFileDevice::FileModificationTime));
        }
        afterwards = [lock] { return !QFile::exists(lock); };
        break;
    }
    case TSetup::LockIsAFolder:
        QVERIFY(QDir().mkdir(lock));
        afterwards = [lock] { return QFileInfo(lock).isDir(); };
        break;
    case TSetup::ReadOnlyFolder:
    case TSetup::ReadOnlyFolderEmptyLock: {
        {
            QFile file(roster);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(OnePlayer()), qint64(36));
        }
        QCOMPARE(::chmod(Native(roster).constData(), 0666), 0);
        if (setup == TSetup::ReadOnlyFolderEmptyLock) {
            QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
            QCOMPARE(::chmod(Native(lock).constData(), 0444), 0);
        }
        if (IsRoot()) {
            // Root writes every folder: the player is the other user, in root's folder.
            asPlayer = true;
            const QString own = scratch.filePath(QStringLiteral("player"));
            QVERIFY(QDir().mkpath(own));
            QCOMPARE(::chown(Native(own).constData(), kOtherUser, kOtherGroup), 0);
            QCOMPARE(::chmod(Native(own).constData(), 0700), 0);
            firstEnv = Places(QString(), own);
            firstEnv.insert(QStringLiteral("HOME"), own);
            secondEnv = firstEnv;
        } else {
            QCOMPARE(::chmod(Native(folder->path()).constData(), 0555), 0);
            cleanUp.push_back([path = Native(folder->path())] { ::chmod(path.constData(), 0755); });
        }
        const bool hadLock = setup == TSetup::ReadOnlyFolderEmptyLock;
        afterwards = [lock, roster, hadLock] {
            return QFile::exists(lock) == hadLock && Read(roster) == OnePlayer();
        };
        break;
    }
    case TSetup::NonUtf8Folder: {
        const QByteArray name = "caf\xe9-\xff";
        const QByteArray bytes = Native(scratch.path()) + '/' + name;
        QCOMPARE(::mkdir(bytes.constData(), 0755), 0);
        cleanUp.push_back([bytes] { RemoveBytesFolder(bytes); });
        for (const QString &f : kDataFiles) {
            QVERIFY(CopyBytes(Native(folder->filePath(f)), bytes + '/' + Native(f)));
        }
        // The test's own paths are text: the game is sent there through a link.
        first = second = scratch.filePath(QStringLiteral("by-a-link"));
        QCOMPARE(::symlink(name.constData(), Native(first).constData()), 0);
        const QByteArray bytesLock = bytes + '/' + Native(kLock);
        whileRunning = [bytesLock] { return Exists(bytesLock); };
        afterwards = [bytesLock] { return !Exists(bytesLock); };
        break;
    }
    case TSetup::BindMount: {
        second = scratch.filePath(QStringLiteral("mounted"));
        QVERIFY(QDir().mkdir(second));
        if (::mount(Native(folder->path()).constData(), Native(second).constData(), nullptr,
                    MS_BIND, nullptr) != 0) {
            QSKIP(qPrintable(QStringLiteral("cannot bind-mount a folder here (it takes root, "
                                            "in a system or container that allows mounts): ") +
                             QString::fromLocal8Bit(std::strerror(errno))));
        }
        cleanUp.push_back([path = Native(second)] { ::umount2(path.constData(), MNT_DETACH); });
        break;
    }
    case TSetup::SecondWithoutRuntime:
        secondEnv = Places(QString(), temp);
        break;
    case TSetup::FirstWithoutRuntime:
        firstEnv = Places(QString(), temp);
        break;
    case TSetup::SharedNameSocket:
    case TSetup::SharedNameFile:
    case TSetup::SharedNameFolder:
    case TSetup::SharedNameLink: {
        firstEnv = secondEnv = Places(QString(), temp);
        const QString place = PredictablePlace(temp, folder->path());
        if (setup == TSetup::SharedNameSocket) {
            const int fd = ListenAt(place, IsRoot() ? kOtherUser : ::geteuid());
            QVERIFY(fd >= 0);
            holdFd(fd);
        } else if (setup == TSetup::SharedNameFile) {
            QVERIFY(QFile(place).open(QIODevice::WriteOnly));
        } else if (setup == TSetup::SharedNameFolder) {
            QVERIFY(QDir().mkdir(place));
        } else {
            QVERIFY(QFile::link(scratch.filePath(QStringLiteral("theirs")), place));
        }
        QVERIFY(makeOthers(place));
        staysAsItWas(place);
        break;
    }
    case TSetup::TempPlaceOtherUsersWithRuntime:
    case TSetup::TempPlaceOtherUsers:
    case TSetup::TempPlaceLink:
    case TSetup::TempPlaceFile:
    case TSetup::TempPlaceOpen: {
        const QString place = TempSockets(temp);
        if (setup == TSetup::TempPlaceOtherUsersWithRuntime ||
            setup == TSetup::TempPlaceOtherUsers) {
            if (!IsRoot()) {
                QSKIP("only root can make a folder of another user's");
            }
            QVERIFY(QDir().mkdir(place));
            QCOMPARE(::chmod(Native(place).constData(), 0700), 0);
            QVERIFY(makeOthers(place));
        } else if (setup == TSetup::TempPlaceLink) {
            const QString ours = scratch.filePath(QStringLiteral("ours"));
            QVERIFY(QDir().mkdir(ours));
            QCOMPARE(::chmod(Native(ours).constData(), 0700), 0);
            QVERIFY(QFile::link(ours, place));
        } else if (setup == TSetup::TempPlaceFile) {
            QVERIFY(QFile(place).open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(place));
            QCOMPARE(::chmod(Native(place).constData(), 0777), 0);
        }
        if (setup != TSetup::TempPlaceOtherUsersWithRuntime) {
            firstEnv = secondEnv = Places(QString(), temp);
        }
        staysAsItWas(place);
        break;
    }
    case TSetup::HeldNewEmpty:
    case TSetup::HeldLongAgo: {
        // Written as Qt's own lock file is: the holder's process, name and host.
        const QByteArray contents = setup == TSetup::HeldNewEmpty
                                        ? QByteArray()
                                        : QByteArray::number(QCoreApplication::applicationPid()) +
                                              "\ntst_onegame\n" +
                                              QSysInfo::machineHostName().toUtf8() + '\n';
        const int fd = HoldLock(lock, contents);
        QVERIFY(fd >= 0);
        holdFd(fd);
        if (setup == TSetup::HeldLongAgo) {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
        afterwards = [lock, contents] { return Read(lock) == contents; };
        break;
    }
    case TSetup::HungGame:
        break;
    case TSetup::ForeignAnswer: {
        if (!IsRoot()) {
            QSKIP("only root can listen as another user");
        }
        const int fd = HoldLock(lock, QByteArray());
        QVERIFY(fd >= 0);
        holdFd(fd);
        // The game's socket place is named after the folder's device and inode.
        struct stat status {};
        QCOMPARE(::stat(Native(folder->path()).constData(), &status), 0);
        const QString place = RuntimeSockets(run);
        QVERIFY(QDir().mkdir(place));
        QCOMPARE(::chmod(Native(place).constData(), 0700), 0);
        const int listening = ListenAt(place + QStringLiteral("/game-%1-%2")
                                                   .arg(qulonglong(status.st_dev), 0, 16)
                                                   .arg(qulonglong(status.st_ino), 0, 16),
                                       kOtherUser);
        QVERIFY(listening >= 0);
        holdFd(listening);
        tick = [listening] { AnswerRaised(listening); };
        break;
    }
    }

    std::unique_ptr<QProcess> game;
    std::uint32_t window = 0;
    if (gameFirst) {
        game = Start(QStringLiteral(QUINTARO_GAME), first, {}, firstEnv, {}, asPlayer);
        QVERIFY(game);
        window = ShownWindow(*game);
        QVERIFY(window != 0);
        QVERIFY(whileRunning());
        if (setup == TSetup::HungGame) {
            QCOMPARE(::kill(pid_t(game->processId()), SIGSTOP), 0);
        }
    }
    const QString log = scratch.filePath(QStringLiteral("start.log"));
    const auto start = Start(QStringLiteral(QUINTARO_GAME), second, {}, secondEnv, log, asPlayer);
    QVERIFY(start);
    if (outcome == TOutcome::OneGame) {
        QVERIFY(start->waitForFinished(kWaitMs));
        QCOMPARE(start->exitStatus(), QProcess::NormalExit);
        QCOMPARE(start->exitCode(), 0);
    } else {
        QVERIFY(AnswersWithTheBox(*start, log, tick));
        QCOMPARE(start->exitCode(), 1);
        // It names the folder, and never has the player delete a lock a live program
        // holds.
        const QByteArray said = Read(log);
        QVERIFY2(said.contains(Native(QFileInfo(second).canonicalFilePath())), said.constData());
        QVERIFY2(!said.contains("delete"), said.constData());
        if (setup == TSetup::HungGame) {
            QVERIFY2(said.contains("process " + QByteArray::number(game->processId())),
                     said.constData());
            QCOMPARE(::kill(pid_t(game->processId()), SIGCONT), 0);
        }
    }
    if (gameFirst) {
        QCOMPARE(GameWindows(), std::vector<std::uint32_t>{window});
        CloseAndExpectZero(window, *game);
    } else {
        QVERIFY(GameWindows().empty());
        QVERIFY(!QFile::exists(roster));
    }
    QVERIFY(afterwards());
}

// The table of starts runs many real starts, several of which wait out a held folder:
// together more than the five minutes Qt Test gives one test function by default on a
// loaded machine. A time the runner set itself is kept; CTest's limit stays the last.
int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        qputenv("QTEST_FUNCTION_TIMEOUT", "840000");
    }
    QCoreApplication app(argc, argv);
    TestOneGame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_onegame.moc"
