// Quintaro - a dice game. MIT licence, see LICENSE.
//
// One game per data folder on Windows. The lock is a QLockFile in the folder, as
// elsewhere; a later start asks the folder's game to come to the front through a named
// pipe whose name is made of the user's name and the folder. Windows lets a program
// take the foreground only when the one in front allows it: the later start, which the
// player has just started and which is therefore in front, learns the game's process
// id from the pipe and allows it before it asks.
#include "SingleGame.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <thread>
#include <utility>

#include <windows.h>

namespace {

const QString kLockName = QStringLiteral("quintaro.lock");
// The request of a later start and the game's answer, one byte each.
constexpr char kRaise = 'R';
constexpr char kRaised = 'K';
// How long a later start tries to reach the game that holds the lock, a game that is
// itself still starting included.
constexpr int kReachMs = 10000;
// How long either side waits for the other's next byte.
constexpr DWORD kAnswerMs = 10000;
constexpr int kRetryPauseMs = 20;
// Far longer than a game takes between making its lock and writing its name into it.
constexpr qint64 kWritingMs = 5000;

std::wstring PipeName(const QString &folder) {
    return (QStringLiteral("\\\\.\\pipe\\") + TSingleGame::ServerName(folder)).toStdWString();
}

// Closes a handle when it goes out of scope.
class THandle {
public:
    explicit THandle(HANDLE handle = nullptr) : Handle(handle) {}
    ~THandle() {
        if (Valid()) {
            CloseHandle(Handle);
        }
    }
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    bool Valid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle; }

private:
    HANDLE Handle;
};

// Waits for an overlapped transfer on `pipe`, at most `ms`, or until `stop` is set.
// True when it completed with `want` bytes.
bool Finish(HANDLE pipe, OVERLAPPED &io, BOOL started, DWORD want, DWORD ms, HANDLE stop) {
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    const HANDLE waits[2] = {io.hEvent, stop};
    const DWORD woke = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, ms);
    if (woke != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &io);
        DWORD ignored = 0;
        GetOverlappedResult(pipe, &io, &ignored, TRUE);
        return false;
    }
    DWORD moved = 0;
    return GetOverlappedResult(pipe, &io, &moved, FALSE) && moved == want;
}

bool Transfer(HANDLE pipe, bool write, void *bytes, DWORD n, DWORD ms, HANDLE stop) {
    THandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.Valid()) {
        return false;
    }
    OVERLAPPED io = {};
    io.hEvent = event.Get();
    const BOOL started =
        write ? WriteFile(pipe, bytes, n, nullptr, &io) : ReadFile(pipe, bytes, n, nullptr, &io);
    return Finish(pipe, io, started, n, ms, stop);
}

// The later start's side: true when the game answered that it came to the front.
bool AskToRaise(const std::wstring &name) {
    THandle pipe(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr));
    if (!pipe.Valid()) {
        // Every instance busy with another start: the caller tries again.
        return false;
    }
    DWORD pid = 0;
    if (!Transfer(pipe.Get(), false, &pid, sizeof pid, kAnswerMs, nullptr)) {
        return false;
    }
    AllowSetForegroundWindow(pid);
    char request = kRaise;
    char answer = 0;
    return Transfer(pipe.Get(), true, &request, 1, kAnswerMs, nullptr) &&
           Transfer(pipe.Get(), false, &answer, 1, kAnswerMs, nullptr) && answer == kRaised;
}

} // namespace

// The game's end of the pipe: a thread that takes one start at a time and hands each
// request to the event loop. A start that sends nothing is given up on after a while,
// and the thread ends at once when the game stops listening.
class TSingleGame::TListener {
public:
    static std::unique_ptr<TListener> Open(const QString &folder, std::function<void()> raise,
                                           QString *error) {
        std::unique_ptr<TListener> listener(new TListener(PipeName(folder), std::move(raise)));
        // The first instance is made here, so that the name is the game's before Claim
        // returns; FILE_FLAG_FIRST_PIPE_INSTANCE refuses a name another program holds.
        const HANDLE pipe = listener->MakeInstance(true);
        if (pipe == INVALID_HANDLE_VALUE) {
            *error = QStringLiteral("the pipe %1 cannot be made (error %2)")
                         .arg(QString::fromStdWString(listener->Name))
                         .arg(GetLastError());
            return nullptr;
        }
        listener->Thread = std::thread([l = listener.get(), pipe] { l->Serve(pipe); });
        return listener;
    }

    ~TListener() {
        SetEvent(Stop.Get());
        if (Thread.joinable()) {
            Thread.join();
        }
    }

private:
    TListener(std::wstring name, std::function<void()> raise)
        : Name(std::move(name)), Raise(std::move(raise)),
          Stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    HANDLE MakeInstance(bool first) const {
        return CreateNamedPipeW(
            Name.c_str(),
            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, 64, 64, 0, nullptr);
    }

    void Serve(HANDLE first) {
        HANDLE pipe = first;
        while (pipe != INVALID_HANDLE_VALUE) {
            const bool stopped = !Answer(pipe);
            CloseHandle(pipe);
            if (stopped) {
                return;
            }
            pipe = MakeInstance(false);
        }
    }

    // One start; false once the game stops listening.
    bool Answer(HANDLE pipe) {
        THandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event.Valid()) {
            return false;
        }
        OVERLAPPED io = {};
        io.hEvent = event.Get();
        if (!ConnectNamedPipe(pipe, &io)) {
            const DWORD error = GetLastError();
            if (error == ERROR_PIPE_CONNECTED) {
                SetEvent(event.Get());
            } else if (error != ERROR_IO_PENDING) {
                return WaitForSingleObject(Stop.Get(), 0) != WAIT_OBJECT_0;
            }
        }
        const HANDLE waits[2] = {event.Get(), Stop.Get()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIoEx(pipe, &io);
            DWORD ignored = 0;
            GetOverlappedResult(pipe, &io, &ignored, TRUE);
            return false;
        }
        DWORD pid = GetCurrentProcessId();
        char request = 0;
        if (Transfer(pipe, true, &pid, sizeof pid, kAnswerMs, Stop.Get()) &&
            Transfer(pipe, false, &request, 1, kAnswerMs, Stop.Get()) && request == kRaise) {
            // On the event loop's thread, where the windows live.
            QMetaObject::invokeMethod(QCoreApplication::instance(), Raise, Qt::QueuedConnection);
            char answer = kRaised;
            Transfer(pipe, true, &answer, 1, kAnswerMs, Stop.Get());
            FlushFileBuffers(pipe);
        }
        DisconnectNamedPipe(pipe);
        return WaitForSingleObject(Stop.Get(), 0) != WAIT_OBJECT_0;
    }

    std::wstring Name;
    std::function<void()> Raise;
    THandle Stop;
    std::thread Thread;
};

TSingleGame::TSingleGame()
    : Folder(QDir::currentPath()), Lock(QDir(Folder).absoluteFilePath(kLockName)) {
    // The lock is stale only when the game that took it is gone, however long it ran.
    Lock.setStaleLockTime(0);
}

TSingleGame::~TSingleGame() = default;

QString TSingleGame::LockName() {
    return kLockName;
}

QString TSingleGame::ServerName(const QString &folder) {
    // Windows' paths are compared without regard to case.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toLower();
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    wchar_t user[257] = {};
    DWORD size = 257;
    QString who;
    if (GetUserNameW(user, &size)) {
        who = QString::fromWCharArray(user).toLower();
    }
    const QByteArray userDigest =
        QCryptographicHash::hash(who.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("quintaro-") + QString::fromLatin1(userDigest) + QLatin1Char('-') +
           QString::fromLatin1(digest);
}

QString TSingleGame::SocketPath(const QString &folder) {
    return QString::fromStdWString(PipeName(folder));
}

TSingleGame::TClaim TSingleGame::Claim(std::function<void()> bringToFront) {
    BringToFront = std::move(bringToFront);
    const std::wstring name = PipeName(Folder);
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
        if (AskToRaise(name)) {
            return RaisedOther;
        }
        if (reach.hasExpired()) {
            return OtherUnheard;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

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
    Server = TListener::Open(Folder, BringToFront, &error);
    if (!Server) {
        // The lock still keeps a second game out of the folder.
        qWarning("quintaro: a later start in this folder cannot reach this game: %s",
                 qPrintable(error));
    }
}

void TSingleGame::StopListening() {
    Server.reset();
}
