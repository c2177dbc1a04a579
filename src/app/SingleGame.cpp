// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SingleGame.h"

#include "SingleGameWait.h"

#include "PlayerFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using SingleGameWait::kGiveUpMs;
using SingleGameWait::kNoticeMs;
using SingleGameWait::kRetryMs;

// Every file is named relative to the folder the game runs in, as the roster is: no
// path is ever turned into text and back, so a folder whose name is not UTF-8 is
// locked like any other.
constexpr char kLockName[] = "quintaro.lock";
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

// Two files swapped between an open and a lock take one more try each; this many in a
// row means the name is being played with.
constexpr int kLockTries = 50;

QString Reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Closes a descriptor when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int fd = -1) : Fd(fd) {}
    ~TDescriptor() { Reset(); }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return Fd; }
    int Release() { return std::exchange(Fd, -1); }
    void Reset(int fd = -1) {
        if (Fd >= 0) {
            ::close(Fd);
        }
        Fd = fd;
    }

private:
    int Fd;
};

// Whether the other end of a connected socket runs as this user, and its process. The
// sockets' folders and modes keep other users out, but neither side takes an answer or
// a request from anyone else all the same.
bool PeerIsThisUser(int fd, pid_t *pid = nullptr) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
        peer.uid != ::getuid()) {
        return false;
    }
    if (pid) {
        *pid = peer.pid;
    }
    return true;
}

bool FitsAddress(const QByteArray &path) {
    // With its terminating zero.
    return !path.isEmpty() && std::size_t(path.size()) < sizeof(sockaddr_un::sun_path);
}

sockaddr_un Address(const QByteArray &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return address;
}

// The folders the sockets live in: one in the user's runtime folder and one in the
// temp folder, as terminal multiplexers keep theirs. A start may not see the runtime
// folder its game saw (a shell without XDG_RUNTIME_DIR), so a game listens in both and
// a start tries both. A runtime folder that is not the user's, or that others may
// write (another user's, left in the environment by su), is none.
std::vector<QByteArray> SocketFolders() {
    std::vector<QByteArray> folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &status) == 0 &&
        S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
        (status.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        folders.push_back(runtime + "/quintaro");
    }
    QByteArray temp = qgetenv("TMPDIR");
    if (!temp.startsWith('/')) {
        temp = "/tmp";
    }
    while (temp.size() > 1 && temp.endsWith('/')) {
        temp.chop(1);
    }
    folders.push_back(temp + "/quintaro-" + QByteArray::number(qulonglong(::getuid())));
    return folders;
}

// Whether a socket folder is the user's alone: a real folder, not a link, owned by the
// user, that no one else may enter, so that nobody else can put anything in a socket's
// place. Made when `make` and missing. Whatever else stands there, made by whoever came
// first, is refused: never used, never changed.
bool IsPrivateFolder(const QByteArray &folder, bool make, QString *why) {
    const QString name = QFile::decodeName(folder);
    if (make && ::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        *why = QStringLiteral("cannot make %1: %2").arg(name, Reason(errno));
        return false;
    }
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0) {
        *why = QStringLiteral("cannot see %1: %2").arg(name, Reason(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *why = QStringLiteral("%1 is not a folder").arg(name);
    } else if (status.st_uid != ::getuid()) {
        *why = QStringLiteral("%1 belongs to another user").arg(name);
    } else if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *why = QStringLiteral("%1 is open to other users").arg(name);
    } else {
        return true;
    }
    return false;
}

// The socket's name: the folder's device and inode, which every path to the folder
// shares (a link, a bind mount, a name in another encoding) and no other folder has.
QByteArray SocketName() {
    struct stat folder {};
    if (::stat(".", &folder) != 0) {
        return QByteArray();
    }
    return "game-" + QByteArray::number(qulonglong(folder.st_dev), 16) + '-' +
           QByteArray::number(qulonglong(folder.st_ino), 16);
}

// The places of the folder's socket, in its private folders; made when `make`, with
// the reasons for those that cannot be used.
std::vector<QByteArray> SocketPaths(bool make, QStringList *problems) {
    std::vector<QByteArray> paths;
    const QByteArray name = SocketName();
    if (name.isEmpty()) {
        problems->append(QStringLiteral("the folder cannot be seen: %1").arg(Reason(errno)));
        return paths;
    }
    for (const QByteArray &folder : SocketFolders()) {
        QString why;
        const QByteArray path = folder + '/' + name;
        if (!FitsAddress(path)) {
            problems->append(
                QStringLiteral("%1 is too long for a socket").arg(QFile::decodeName(path)));
        } else if (IsPrivateFolder(folder, make, &why)) {
            paths.push_back(path);
        } else {
            problems->append(why);
        }
    }
    return paths;
}

// The process that holds a lock on the file, as the kernel lists it, or 0.
pid_t LockHolder(dev_t device, ino_t inode) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return 0;
    }
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(device), minor(device),
                  static_cast<unsigned long long>(inode));
    // "1: FLOCK  ADVISORY  WRITE 4711 fd:00:123 0 EOF"; a waiter's line has "->" after
    // the number.
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] != "->" && fields[5] == file) {
            return pid_t(fields[4].toLong());
        }
    }
    return 0;
}

QString ProgramOf(pid_t pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed())
                                          : QString();
}

// A start's request to the folder's game, on a connection it never blocks on.
class TRequest {
public:
    enum TAnswer { Waiting, Raised, Gone };

    // Connects to the first socket whose game runs as this user and sends the request.
    // False when none takes it now.
    bool Send(const std::vector<QByteArray> &paths, pid_t *game) {
        for (const QByteArray &path : paths) {
            Connection.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            const sockaddr_un address = Address(path);
            // A game whose queue of connections is full refuses at once (EAGAIN); the
            // next try comes soon.
            if (Connection.Get() >= 0 &&
                ::connect(Connection.Get(), reinterpret_cast<const sockaddr *>(&address),
                          sizeof address) == 0 &&
                PeerIsThisUser(Connection.Get(), game) &&
                ::send(Connection.Get(), kRaise.constData(), std::size_t(kRaise.size()),
                       MSG_NOSIGNAL) == kRaise.size()) {
                Answer.clear();
                return true;
            }
        }
        Connection.Reset();
        return false;
    }

    bool IsOpen() const { return Connection.Get() >= 0; }

    // What came within ms. Gone when the game hung up or said something else.
    TAnswer Wait(int ms) {
        pollfd ready{Connection.Get(), POLLIN, 0};
        if (::poll(&ready, 1, ms) <= 0) {
            return Waiting; // nothing yet, or a signal
        }
        char buffer[16];
        const ssize_t got = ::read(Connection.Get(), buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Waiting;
        }
        if (got > 0) {
            Answer.append(buffer, got);
            if (!Answer.contains('\n') && Answer.size() < kRaised.size()) {
                return Waiting;
            }
            if (Answer == kRaised) {
                return Raised;
            }
        }
        Connection.Reset();
        return Gone;
    }

private:
    TDescriptor Connection;
    QByteArray Answer;
};

} // namespace

// The game's ends of the sockets. Connections are taken and read without blocking,
// from the event loop: a start that sends nothing, or something else than the request,
// holds up neither the game nor the starts after it.
class TSingleGame::TListener {
public:
    explicit TListener(std::function<void()> bringToFront)
        : BringToFront(std::move(bringToFront)) {}
    ~TListener();
    TListener(const TListener &) = delete;
    TListener &operator=(const TListener &) = delete;

    // Listens at path too; false, with the reason, when it cannot.
    bool Add(const QByteArray &path, QString *error);
    bool IsEmpty() const { return Ends.empty(); }

private:
    struct TEnd {
        QByteArray Path;
        int Fd;
        dev_t Device;
        ino_t Inode;
    };
    void Accept(int listening);
    void Read(QSocketNotifier *client, QByteArray &line);
    void Drop(QSocketNotifier *client);

    std::vector<TEnd> Ends;
    std::function<void()> BringToFront;
    // Parent of the notifiers: they go with the listener, and one ended from its own
    // signal goes later.
    QObject Owner;
    std::vector<QSocketNotifier *> Clients;
};

bool TSingleGame::TListener::Add(const QByteArray &path, QString *error) {
    const auto failed = [error, &path](const char *what) {
        *error = QStringLiteral("%1 %2: %3")
                     .arg(QLatin1String(what), QFile::decodeName(path), Reason(errno));
        return false;
    };
    // The lock is ours and the folder the user's own, so a socket at this name was left
    // by a game that was killed. Anything else there is left alone, and the bind fails.
    struct stat status {};
    if (::lstat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
        status.st_uid == ::getuid()) {
        ::unlink(path.constData());
    }
    TDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) {
        return failed("cannot make a socket for");
    }
    // The socket's own mode is the mode its file is made with: no other user can
    // connect, from the first instant on, whatever the folder allows.
    ::fchmod(fd.Get(), S_IRUSR | S_IWUSR);
    const sockaddr_un address = Address(path);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        return failed("cannot bind");
    }
    const auto unbind = [&path] { ::unlink(path.constData()); };
    if (::lstat(path.constData(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        failed("cannot see the socket");
        unbind();
        return false;
    }
    // Where the system makes the file without the socket's mode. Nobody can connect
    // before listen, so setting it now is as safe.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0) {
        failed("cannot make private");
        unbind();
        return false;
    }
    if (::listen(fd.Get(), SOMAXCONN) != 0) {
        failed("cannot listen on");
        unbind();
        return false;
    }
    const int listening = fd.Release();
    Ends.push_back({path, listening, status.st_dev, status.st_ino});
    auto *notifier = new QSocketNotifier(listening, QSocketNotifier::Read, &Owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [this, listening] { Accept(listening); });
    return true;
}

TSingleGame::TListener::~TListener() {
    for (QSocketNotifier *client : Clients) {
        ::close(int(client->socket()));
    }
    for (const TEnd &end : Ends) {
        ::close(end.Fd);
        // Only the socket this game made: a later game may have made its own by now.
        struct stat status {};
        if (::lstat(end.Path.constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
            status.st_dev == end.Device && status.st_ino == end.Inode) {
            ::unlink(end.Path.constData());
        }
    }
}

void TSingleGame::TListener::Accept(int listening) {
    for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return; // none waiting, or none can be taken now: the next notice tries again
        }
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto *client = new QSocketNotifier(fd, QSocketNotifier::Read, &Owner);
        Clients.push_back(client);
        auto line = std::make_shared<QByteArray>();
        QObject::connect(client, &QSocketNotifier::activated, client,
                         [this, client, line] { Read(client, *line); });
        Read(client, *line);
    }
}

// Reads no further than the request's length, so that nothing after a line is taken.
void TSingleGame::TListener::Read(QSocketNotifier *client, QByteArray &line) {
    const int fd = int(client->socket());
    while (line.size() < kRaise.size()) {
        char buffer[16];
        const ssize_t got =
            ::read(fd, buffer,
                   std::min<std::size_t>(sizeof buffer, std::size_t(kRaise.size() - line.size())));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return; // the rest comes later
        }
        if (got <= 0) {
            Drop(client); // it hung up before its request was whole
            return;
        }
        line.append(buffer, got);
        if (!kRaise.startsWith(line)) {
            Drop(client); // no request of ours
            return;
        }
    }
    if (BringToFront) {
        BringToFront();
    }
    // Seven bytes into an empty socket: they go at once, or the asker has gone.
    ::send(fd, kRaised.constData(), std::size_t(kRaised.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    Drop(client);
}

void TSingleGame::TListener::Drop(QSocketNotifier *client) {
    Clients.erase(std::remove(Clients.begin(), Clients.end(), client), Clients.end());
    client->setEnabled(false);
    ::close(int(client->socket()));
    client->deleteLater();
}

TSingleGame::TSingleGame() : Folder(QDir::toNativeSeparators(QDir::currentPath())) {}

TSingleGame::~TSingleGame() {
    StopListening();
    if (LockFd < 0) {
        return;
    }
    // The lock file goes while it is still locked, and only if the name still leads to
    // it. A start that opened it meanwhile gets the lock once this game has gone, sees
    // that the name leads elsewhere now, and tries again.
    struct stat held {
    }, named{};
    if (OwnLockFile && ::fstat(LockFd, &held) == 0 && ::lstat(kLockName, &named) == 0 &&
        S_ISREG(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        ::unlink(kLockName);
    }
    ::close(LockFd);
}

TSingleGame::TTry TSingleGame::TryLock() {
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        const char *name = kLockName;
        bool lockFile = true;
        constexpr int kOpen = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        // Nothing is written into it: the lock itself is the kernel's.
        TDescriptor fd(::open(name, O_RDWR | O_CREAT | kOpen, 0644));
        const int madeErr = errno;
        if (fd.Get() < 0) {
            // A lock file that cannot be written (or a folder in its place) is locked
            // all the same: a lock needs only an open file.
            fd.Reset(::open(name, O_RDONLY | kOpen));
        }
        if (fd.Get() < 0 && errno == ENOENT &&
            (madeErr == EACCES || madeErr == EROFS || madeErr == EPERM)) {
            // None there, and none can be made: a folder that cannot be written, where
            // no rewrite can rename anything over the roster.
            name = kRosterFileName;
            lockFile = false;
            fd.Reset(::open(name, O_RDWR | kOpen));
            if (fd.Get() < 0) {
                fd.Reset(::open(name, O_RDONLY | kOpen));
            }
        }
        if (fd.Get() < 0) {
            LockProblem = lockFile ? QStringLiteral("%1 cannot be opened: %2")
                                         .arg(QLatin1String(kLockName), Reason(errno))
                                   : QStringLiteral("%1 cannot be made (%2), nor %3 opened (%4)")
                                         .arg(QLatin1String(kLockName), Reason(madeErr),
                                              QLatin1String(kRosterFileName), Reason(errno));
            return TTry::Unlockable;
        }
        int locked = 0;
        do {
            locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        const int lockErr = errno;
        struct stat held {};
        if (::fstat(fd.Get(), &held) != 0) {
            LockProblem =
                QStringLiteral("%1 cannot be seen: %2").arg(QLatin1String(name), Reason(errno));
            return TTry::Unlockable;
        }
        if (locked != 0) {
            if (lockErr != EWOULDBLOCK) {
                LockProblem = QStringLiteral("%1 cannot be locked: %2")
                                  .arg(QLatin1String(name), Reason(lockErr));
                return TTry::Unlockable;
            }
            HeldDevice = held.st_dev;
            HeldInode = held.st_ino;
            return TTry::Held;
        }
        // The game that held it may have ended between the open and the lock, and a
        // start after it made a new lock file under the name, which it holds now.
        struct stat named {};
        if (::stat(name, &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            LockFd = fd.Release();
            OwnLockFile = lockFile;
            return TTry::Taken;
        }
    }
    return TTry::Held;
}

TSingleGame::TClaim TSingleGame::Claim(std::function<void()> bringToFront,
                                       std::function<void(const QString &notice)> waiting) {
    BringToFront = std::move(bringToFront);
    QElapsedTimer clock;
    clock.start();
    bool noticed = false;
    TRequest request;
    for (;;) {
        if (!request.IsOpen()) {
            switch (TryLock()) {
            case TTry::Taken:
                Listen();
                return Claimed;
            case TTry::Unlockable:
                qWarning("quintaro: a second game in this folder is not kept out: %s",
                         qPrintable(LockProblem));
                return Unguarded;
            case TTry::Held:
                break;
            }
            QStringList unused;
            pid_t game = 0;
            RequestTaken = request.Send(SocketPaths(false, &unused), &game);
            if (RequestTaken) {
                HolderPid = game;
            }
        }
        if (request.IsOpen()) {
            switch (request.Wait(kRetryMs)) {
            case TRequest::Raised:
                return RaisedOther;
            case TRequest::Gone:
                RequestTaken = false; // the game ended: the lock may be free now
                break;
            case TRequest::Waiting:
                break;
            }
        } else {
            ::poll(nullptr, 0, kRetryMs);
        }
        // The notice is drawn, and moved, while this start waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, kRetryMs);
        const bool givingUp = clock.elapsed() >= kGiveUpMs;
        if ((givingUp || (!noticed && clock.elapsed() >= kNoticeMs)) && HolderPid == 0) {
            HolderPid = LockHolder(HeldDevice, HeldInode);
        }
        if (givingUp) {
            return OtherUnheard;
        }
        if (!noticed && clock.elapsed() >= kNoticeMs) {
            noticed = true;
            if (waiting) {
                waiting(WaitingText());
            }
        }
    }
}

QString TSingleGame::Holder() const {
    if (HolderPid <= 0) {
        return QString();
    }
    const QString program = ProgramOf(HolderPid);
    return program.isEmpty() ? QStringLiteral("process %1").arg(HolderPid)
                             : QStringLiteral("process %1, %2").arg(HolderPid).arg(program);
}

void TSingleGame::Listen() {
    QStringList problems;
    auto server = std::make_unique<TListener>(BringToFront);
    for (const QByteArray &path : SocketPaths(true, &problems)) {
        QString error;
        if (!server->Add(path, &error)) {
            problems.append(error);
        }
    }
    if (!server->IsEmpty()) {
        Server = std::move(server);
    }
    // The lock still keeps a second game out of the folder.
    for (const QString &problem : problems) {
        qWarning("quintaro: %s, so a later start in this folder cannot reach this game there",
                 qPrintable(problem));
    }
}

void TSingleGame::StopListening() {
    Server.reset();
}
