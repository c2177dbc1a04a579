// Quintaro - a dice game. MIT licence, see LICENSE.
#include "SingleGame.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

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
constexpr int kAnswerMs = 30000;
constexpr int kRetryPauseMs = 20;

} // namespace

TSingleGame::TSingleGame()
    : Folder(QDir::currentPath()), Lock(QDir(Folder).absoluteFilePath(kLockName)) {
    // The lock is stale only when the game that took it is gone, however long it ran.
    Lock.setStaleLockTime(0);
}

TSingleGame::~TSingleGame() {
    StopListening();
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
