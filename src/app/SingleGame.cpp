// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SingleGame.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral("quintaro.lock");
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

// How long a later start keeps trying to reach the folder's game: the game opens its
// socket just after taking the lock, so only a start that meets it in between waits,
// and then briefly; the limit is for a game that holds the lock and never listens.
constexpr int kReachMs = 10000;
// How long one attempt may take to connect and to hand over its request.
constexpr int kConnectMs = 1000;
// How long it waits for the answer once its request is sent. A game still making its
// windows (a large roster) answers only when its event loop runs; the request waits in
// the socket for it even after this start has ended.
constexpr int kAnswerMs = 10000;
constexpr int kRetryPauseMs = 20;
// Far longer than a game takes between making its lock and writing its name into it.
constexpr qint64 kWritingMs = 5000;

// Closes a descriptor when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : Fd(fd) {}
    ~TDescriptor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return Fd; }
    int Release() { return std::exchange(Fd, -1); }

private:
    int Fd;
};

// Whether the other end of a connected socket runs as this user. The socket's mode
// keeps other users from connecting to the game's socket, but a name in a shared folder
// can be taken by another user's socket first; neither side takes an answer or a request
// from anyone else.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::getuid();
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

// The user's runtime folder, when it is one that only the user can enter: there no
// other user can put anything in the socket's place. Empty otherwise.
QString PrivateRuntimeFolder() {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (folder.isEmpty() || ::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QString();
    }
    return QFile::decodeName(folder);
}

// Sends the folder's game the request to come to the front. True when it answered, or
// when it took the request but not yet its turn to answer; false when it could not be
// reached or went before it answered.
bool AskToRaise(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    if (!FitsAddress(native)) {
        return false;
    }
    const TDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) {
        return false;
    }
    // A game whose queue of connections is full (an event loop held up) keeps a
    // blocking connect waiting: the send time limit bounds it, and the request's write.
    const timeval limit{kConnectMs / 1000, (kConnectMs % 1000) * 1000};
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const sockaddr_un address = Address(native);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
            0 ||
        !PeerIsThisUser(socket.Get())) {
        return false;
    }
    ssize_t sent = 0;
    do {
        sent = ::send(socket.Get(), kRaise.constData(), std::size_t(kRaise.size()), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != kRaise.size()) {
        return false;
    }
    QByteArray answer;
    const QDeadlineTimer wait(kAnswerMs);
    while (!answer.contains('\n') && answer.size() <= kRaised.size()) {
        pollfd ready{socket.Get(), POLLIN, 0};
        const int events = ::poll(&ready, 1, int(std::max<qint64>(wait.remainingTime(), 0)));
        if (events < 0 && errno == EINTR) {
            continue;
        }
        if (events == 0) {
            return true; // taken, not yet answered
        }
        if (events < 0) {
            return false;
        }
        char buffer[16];
        const ssize_t got = ::read(socket.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        answer.append(buffer, got);
    }
    return answer == kRaised;
}

} // namespace

// The game's end of the socket. Connections are taken and read without blocking, from
// the event loop: a start that sends nothing, or something else than the request, holds
// up neither the game nor the starts after it.
class TSingleGame::TListener {
public:
    // Null, with the reason, when it cannot listen.
    static std::unique_ptr<TListener> Open(const QString &path, std::function<void()> bringToFront,
                                           QString *error);
    ~TListener();
    TListener(const TListener &) = delete;
    TListener &operator=(const TListener &) = delete;

private:
    TListener() = default;
    void Accept();
    void Read(QSocketNotifier *client, QByteArray &line);
    void Drop(QSocketNotifier *client);

    QByteArray Path;
    int Fd = -1;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::function<void()> BringToFront;
    // Parent of the notifiers: they go with the listener, and one ended from its own
    // signal goes later.
    QObject Owner;
    std::vector<QSocketNotifier *> Clients;
};

std::unique_ptr<TSingleGame::TListener>
TSingleGame::TListener::Open(const QString &path, std::function<void()> bringToFront,
                             QString *error) {
    const QByteArray native = QFile::encodeName(path);
    if (!FitsAddress(native)) {
        *error = QStringLiteral("no socket path short enough for an address in %1")
                     .arg(QDir::tempPath());
        return nullptr;
    }
    const auto failed = [error, &native](const char *what) {
        *error = QStringLiteral("%1 %2: %3")
                     .arg(QLatin1String(what), QFile::decodeName(native),
                          QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    };
    // The lock is ours, so a socket of ours at this name was left by a game that was
    // killed. Anything else there (a link, a file, another user's socket) is left alone,
    // and the bind below fails.
    struct stat status {};
    if (::lstat(native.constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
        status.st_uid == ::getuid()) {
        ::unlink(native.constData());
    }
    TDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) {
        return failed("cannot make a socket for");
    }
    // The socket's own mode is the mode its file is made with: no other user can
    // connect, from the first instant on.
    ::fchmod(fd.Get(), S_IRUSR | S_IWUSR);
    const sockaddr_un address = Address(native);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        return failed("cannot bind");
    }
    const auto unbind = [&native] { ::unlink(native.constData()); };
    if (::lstat(native.constData(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        failed("cannot see the socket");
        unbind();
        return nullptr;
    }
    // Where the system makes the file without the socket's mode. Nobody can connect
    // before listen, so setting it now is as safe.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
        ::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0) {
        failed("cannot make private");
        unbind();
        return nullptr;
    }
    if (::listen(fd.Get(), SOMAXCONN) != 0) {
        failed("cannot listen on");
        unbind();
        return nullptr;
    }
    std::unique_ptr<TListener> listener(new TListener);
    listener->Path = native;
    listener->Device = status.st_dev;
    listener->Inode = status.st_ino;
    listener->BringToFront = std::move(bringToFront);
    listener->Fd = fd.Release();
    auto *notifier = new QSocketNotifier(listener->Fd, QSocketNotifier::Read, &listener->Owner);
    TListener *self = listener.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [self] { self->Accept(); });
    return listener;
}

TSingleGame::TListener::~TListener() {
    for (QSocketNotifier *client : Clients) {
        ::close(int(client->socket()));
    }
    ::close(Fd);
    // Only the socket this game made: a later game may have made its own by now.
    struct stat status {};
    if (::lstat(Path.constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
        status.st_dev == Device && status.st_ino == Inode) {
        ::unlink(Path.constData());
    }
}

void TSingleGame::TListener::Accept() {
    for (;;) {
        const int fd = ::accept4(Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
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

TSingleGame::TSingleGame()
    : Folder(QDir::currentPath()), Lock(QDir(Folder).absoluteFilePath(kLockName)) {
    // The lock is stale only when the game that took it is gone, however long it ran.
    Lock.setStaleLockTime(0);
}

TSingleGame::~TSingleGame() {
    StopListening();
}

QString TSingleGame::LockName() {
    return kLockName;
}

QString TSingleGame::ServerName(const QString &folder) {
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) {
        path = QFileInfo(folder).absoluteFilePath();
    }
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    QString user;
    user = QString::number(::getuid()) + QLatin1Char('-');
    return QStringLiteral("quintaro-") + user + QString::fromLatin1(digest);
}

QString TSingleGame::SocketPath(const QString &folder) {
    const QString name = QLatin1Char('/') + ServerName(folder);
    // The runtime folder when the path fits there, else the temp folder; both sides of
    // the socket choose alike.
    for (const QString &place : {PrivateRuntimeFolder(), QDir::tempPath()}) {
        if (!place.isEmpty() && FitsAddress(QFile::encodeName(place + name))) {
            return place + name;
        }
    }
    return QString();
}

TSingleGame::TClaim TSingleGame::Claim(std::function<void()> bringToFront) {
    BringToFront = std::move(bringToFront);
    const QString path = SocketPath(Folder);
    const QDeadlineTimer reach(kReachMs);
    for (;;) {
        if (Lock.tryLock(0)) {
            Listen();
            return Claimed;
        }
        if (Lock.error() != QLockFile::LockFailedError) {
            return Unguarded;
        }
        if (Unreadable()) {
            Lock.removeStaleLockFile();
            continue;
        }
        if (AskToRaise(path)) {
            return RaisedOther;
        }
        // Not reached, or the game went before it answered: the lock may be free now.
        if (reach.hasExpired()) {
            return OtherUnheard;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

// A lock that names no game, as a power cut can leave it (made, but its few bytes
// never written out), would keep the folder shut for good, since only a lock that names
// a game can be seen to be stale. One older than a starting game takes to write it is
// taken over.
bool TSingleGame::Unreadable() const {
    qint64 pid = 0;
    QString host, application;
    if (Lock.getLockInfo(&pid, &host, &application)) {
        return false;
    }
    const QDateTime written = QFileInfo(Lock.fileName()).lastModified();
    return written.isValid() && written.msecsTo(QDateTime::currentDateTime()) > kWritingMs;
}

void TSingleGame::Listen() {
    QString error;
    Server = TListener::Open(SocketPath(Folder), BringToFront, &error);
    if (!Server) {
        // The lock still keeps a second game out of the folder.
        qWarning("quintaro: a later start in this folder cannot reach this game: %s",
                 qPrintable(error));
    }
}

void TSingleGame::StopListening() {
    Server.reset();
}
