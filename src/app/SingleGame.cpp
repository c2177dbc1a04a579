// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SingleGame.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kLockName = QStringLiteral("quintaro.lock");
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

// How long a later start keeps trying to reach the folder's game: the game opens its
// socket just after taking the lock, so only a start that meets it in between waits,
// and then briefly; the limit is for a game that holds the lock and never listens.
constexpr int kReachMs = 10000;
// How long it waits for the answer once its request is sent. A game still making its
// windows (a large roster) answers only when its event loop runs; the request waits in
// the socket for it even after this start has ended.
constexpr int kAnswerMs = 10000;
constexpr int kRetryPauseMs = 20;
// Far longer than a game takes between making its lock and writing its name into it.
constexpr qint64 kWritingMs = 5000;

} // namespace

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
#ifdef Q_OS_UNIX
    user = QString::number(::getuid()) + QLatin1Char('-');
#endif
    return QStringLiteral("quintaro-") + user + QString::fromLatin1(digest);
}

TSingleGame::TClaim TSingleGame::Claim(std::function<void()> bringToFront) {
    BringToFront = std::move(bringToFront);
    const QString name = ServerName(Folder);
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
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(1000);
            QByteArray answer;
            const QDeadlineTimer wait(kAnswerMs);
            while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
                   socket.waitForReadyRead(int(std::max<qint64>(wait.remainingTime(), 1)))) {
                answer += socket.readAll();
            }
            answer += socket.readAll();
            if (answer == kRaised || wait.hasExpired()) {
                return RaisedOther;
            }
            // The game went before it answered: the lock may be free now.
        }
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
    const QString name = ServerName(Folder);
    // The lock is ours, so a socket of this name was left by a game that was killed.
    QLocalServer::removeServer(name);
    Server = std::make_unique<QLocalServer>();
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server->listen(name)) {
        qWarning("quintaro: a later start in this folder cannot reach this game: %s",
                 qPrintable(Server->errorString()));
        // The lock still keeps a second game out of the folder.
        Server.reset();
        return;
    }
    QObject::connect(Server.get(), &QLocalServer::newConnection, Server.get(), [this] {
        while (QLocalSocket *socket = Server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto answer = [this, socket] {
                if (!socket->canReadLine()) {
                    return;
                }
                if (socket->readLine() == kRaise && BringToFront) {
                    BringToFront();
                }
                socket->write(kRaised);
                socket->disconnectFromServer();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, answer);
            answer();
        }
    });
}

void TSingleGame::StopListening() {
    Server.reset();
}
