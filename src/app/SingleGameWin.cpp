// Quintaro - a dice game. MIT licence, see LICENSE.
//
// One game per data folder on Windows. The game that starts first holds a byte-range
// lock (LockFileEx) on quintaro.lock in the folder; Windows drops it when the game ends
// in any way, so there is no stale lock to judge or take over. A later start asks that
// game through a named pipe, named after the user and the folder's identity, to come to
// the front. Windows lets a program take the foreground only when the one in front
// allows it: the later start, which the player has just started and which is therefore
// in front, learns the game's process id from the pipe and allows it before it asks.
//
// The game's end of the pipe is a thread of its own, so that a start is answered at
// once whatever the event loop does; the answer itself waits for the event loop, which
// brings the windows to the front: a game whose loop is held up does not answer, and
// the start says so, as it does on other systems.
#include "SingleGame.h"

#include "SingleGameWait.h"

#include "PlayerFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <io.h>
#include <windows.h>

namespace {

using SingleGameWait::kGiveUpMs;
using SingleGameWait::kNoticeMs;
using SingleGameWait::kRetryMs;

const wchar_t kLockName[] = L"quintaro.lock";
// The game's process id, then the later start's request and the game's answer.
constexpr char kRaise = 'R';
constexpr char kRaised = 'K';

// How long the game's end waits for a start's request, and for its own event loop.
constexpr DWORD kServeMs = 10000;
// The lock: one byte far past anything the file holds, so that the holder's process id
// at its beginning can be read by the later starts.
constexpr DWORD kLockHigh = 0x7fffffff;

// Windows' own words for an error.
QString Reason(DWORD error) {
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString why = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed()
                        : QStringLiteral("error %1").arg(error);
    if (text) {
        LocalFree(text);
    }
    while (why.endsWith(QLatin1Char('.'))) {
        why.chop(1);
    }
    return why;
}

// Closes a handle when it goes out of scope.
class THandle {
public:
    explicit THandle(HANDLE handle = nullptr) : Handle(handle) {}
    ~THandle() { Reset(); }
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    bool Valid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle; }
    HANDLE Release() { return std::exchange(Handle, nullptr); }
    void Reset(HANDLE handle = nullptr) {
        if (Valid()) {
            CloseHandle(Handle);
        }
        Handle = handle;
    }

private:
    HANDLE Handle;
};

QString Digest(const QString &text, int length) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(length));
}

// The pipe's name: the user's, and the folder's identity (its volume and file index),
// which every path to the folder shares; the folder's path, without regard to case,
// where the identity cannot be read.
std::wstring PipeName() {
    wchar_t user[257] = {};
    DWORD size = 257;
    const QString who =
        GetUserNameW(user, &size) ? QString::fromWCharArray(user).toLower() : QString();
    QString folder;
    THandle here(CreateFileW(L".", FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (here.Valid() && GetFileInformationByHandle(here.Get(), &info)) {
        folder = QStringLiteral("%1-%2%3")
                     .arg(info.dwVolumeSerialNumber, 8, 16, QLatin1Char('0'))
                     .arg(info.nFileIndexHigh, 8, 16, QLatin1Char('0'))
                     .arg(info.nFileIndexLow, 8, 16, QLatin1Char('0'));
    } else {
        folder = Digest(QDir::cleanPath(QDir::currentPath()).toLower(), 32);
    }
    return (QStringLiteral("\\\\.\\pipe\\quintaro-") + Digest(who, 16) + QLatin1Char('-') + folder)
        .toStdWString();
}

QString ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? QString::fromWCharArray(name) : QString();
}

// The process id the holder of the lock file wrote into it, when it runs on this
// computer; 0 when that cannot be told.
DWORD HolderFromFile(const wchar_t *name) {
    THandle file(CreateFileW(name, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char bytes[128] = {};
    DWORD got = 0;
    if (!file.Valid() || !ReadFile(file.Get(), bytes, sizeof bytes - 1, &got, nullptr)) {
        return 0;
    }
    const QStringList fields =
        QString::fromUtf8(bytes, int(got)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (fields.size() < 2 || fields[1].compare(ComputerName(), Qt::CaseInsensitive) != 0) {
        return 0;
    }
    return DWORD(fields[0].toULong());
}

QString ProgramOf(DWORD pid) {
    THandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.Valid()) {
        return QString();
    }
    wchar_t path[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH + 1;
    if (!QueryFullProcessImageNameW(process.Get(), 0, path, &size)) {
        return QString();
    }
    return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path, int(size))))
        .fileName();
}

// An overlapped transfer on a pipe, with an event of its own.
class TTransfer {
public:
    TTransfer() : Event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~TTransfer() { Cancel(); }
    TTransfer(const TTransfer &) = delete;
    TTransfer &operator=(const TTransfer &) = delete;

    bool Valid() const { return Event.Valid(); }
    HANDLE Done() const { return Event.Get(); }

    // Starts moving n bytes; false when it failed at once.
    bool Start(HANDLE pipe, bool write, void *bytes, DWORD n) {
        Cancel();
        Pipe = pipe;
        Want = n;
        Io = {};
        Io.hEvent = Event.Get();
        ResetEvent(Event.Get());
        const BOOL started = write ? WriteFile(pipe, bytes, n, nullptr, &Io)
                                   : ReadFile(pipe, bytes, n, nullptr, &Io);
        if (!started && GetLastError() != ERROR_IO_PENDING) {
            Pipe = nullptr;
            return false;
        }
        return true;
    }

    enum TState { Moving, Moved, Failed };

    // Where the transfer stands after waiting at most ms.
    TState Wait(DWORD ms) {
        if (!Pipe) {
            return Failed;
        }
        if (WaitForSingleObject(Event.Get(), ms) != WAIT_OBJECT_0) {
            return Moving;
        }
        return Finish() ? Moved : Failed;
    }

    // True when the transfer that signalled its event moved all its bytes.
    bool Finish() {
        DWORD moved = 0;
        const bool ok = GetOverlappedResult(Pipe, &Io, &moved, FALSE) && moved == Want;
        Pipe = nullptr;
        return ok;
    }

    void Cancel() {
        if (Pipe) {
            CancelIoEx(Pipe, &Io);
            DWORD ignored = 0;
            GetOverlappedResult(Pipe, &Io, &ignored, TRUE);
            Pipe = nullptr;
        }
    }

private:
    THandle Event;
    HANDLE Pipe = nullptr;
    DWORD Want = 0;
    OVERLAPPED Io = {};
};

// A transfer of the game's end: at most ms, or until `stop` is set.
bool Move(HANDLE pipe, bool write, void *bytes, DWORD n, DWORD ms, HANDLE stop) {
    TTransfer transfer;
    if (!transfer.Valid() || !transfer.Start(pipe, write, bytes, n)) {
        return false;
    }
    const HANDLE waits[2] = {transfer.Done(), stop};
    if (WaitForMultipleObjects(2, waits, FALSE, ms) != WAIT_OBJECT_0) {
        return false; // the transfer is cancelled as it goes
    }
    return transfer.Finish();
}

// A start's request to the folder's game, on a pipe it never blocks on.
class TRequest {
public:
    enum TAnswer { Waiting, Raised, Gone };

    // Connects to the game's pipe and starts reading the game's process id. False when
    // no instance takes it now (none yet, or every one busy with another start).
    bool Send(const std::wstring &name) {
        Reset();
        Pipe.Reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (!Pipe.Valid() || !Io.Valid() || !Io.Start(Pipe.Get(), false, &Pid, sizeof Pid)) {
            Reset();
            return false;
        }
        Stage = TStage::Pid;
        return true;
    }

    bool IsOpen() const { return Pipe.Valid(); }
    DWORD Game() const { return Pid; }
    bool Asked() const { return Stage == TStage::Answer; }

    // What came within ms. Gone when the game hung up or said something else.
    TAnswer Wait(int ms) {
        switch (Io.Wait(DWORD(ms))) {
        case TTransfer::Moving:
            return Waiting;
        case TTransfer::Failed:
            Reset();
            return Gone;
        case TTransfer::Moved:
            break;
        }
        if (Stage == TStage::Pid) {
            AllowSetForegroundWindow(Pid);
            // One byte into an empty pipe: it goes at once, or the game has gone.
            Request = kRaise;
            if (!Io.Start(Pipe.Get(), true, &Request, 1) || Io.Wait(kServeMs) != TTransfer::Moved ||
                !Io.Start(Pipe.Get(), false, &Answer, 1)) {
                Reset();
                return Gone;
            }
            Stage = TStage::Answer;
            return Waiting;
        }
        const bool raised = Answer == kRaised;
        Reset();
        return raised ? Raised : Gone;
    }

private:
    enum class TStage { None, Pid, Answer };

    void Reset() {
        Io.Cancel();
        Pipe.Reset();
        Stage = TStage::None;
    }

    THandle Pipe;
    TTransfer Io;
    TStage Stage = TStage::None;
    DWORD Pid = 0;
    char Request = 0;
    char Answer = 0;
};

} // namespace

// The game's end of the pipe: a thread that takes one start at a time, hands each
// request to the event loop and answers once the loop has dealt with it. A start that
// sends nothing is given up on after a while, and the thread ends at once when the game
// stops listening.
class TSingleGame::TListener {
public:
    static std::unique_ptr<TListener> Open(std::function<void()> raise, QString *error) {
        std::unique_ptr<TListener> listener(new TListener(PipeName(), std::move(raise)));
        if (!listener->Stop.Valid()) {
            *error = QStringLiteral("no event for the pipe: %1").arg(Reason(GetLastError()));
            return nullptr;
        }
        // The first instance is made here, so that the name is the game's before Claim
        // returns; FILE_FLAG_FIRST_PIPE_INSTANCE refuses a name another program holds.
        const HANDLE pipe = listener->MakeInstance(true);
        if (pipe == INVALID_HANDLE_VALUE) {
            *error = QStringLiteral("the pipe %1 cannot be made: %2")
                         .arg(QString::fromStdWString(listener->Name), Reason(GetLastError()));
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

    bool Stopped() const { return WaitForSingleObject(Stop.Get(), 0) == WAIT_OBJECT_0; }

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
                return !Stopped();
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
        if (Move(pipe, true, &pid, sizeof pid, kServeMs, Stop.Get()) &&
            Move(pipe, false, &request, 1, kServeMs, Stop.Get()) && request == kRaise &&
            RaisedByLoop()) {
            char answer = kRaised;
            if (Move(pipe, true, &answer, 1, kServeMs, Stop.Get())) {
                FlushFileBuffers(pipe);
            }
        }
        DisconnectNamedPipe(pipe);
        return !Stopped();
    }

    // Brings the game to the front on the event loop's thread, where the windows live;
    // true once that is done, within the bound.
    bool RaisedByLoop() {
        // Shared with the call queued on the event loop, which may outlive this thread.
        auto done = std::make_shared<THandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!done->Valid()) {
            return false;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [raise = Raise, done] {
                if (raise) {
                    raise();
                }
                SetEvent(done->Get());
            },
            Qt::QueuedConnection);
        const HANDLE waits[2] = {done->Get(), Stop.Get()};
        return WaitForMultipleObjects(2, waits, FALSE, kServeMs) == WAIT_OBJECT_0;
    }

    std::wstring Name;
    std::function<void()> Raise;
    THandle Stop;
    std::thread Thread;
};

TSingleGame::TSingleGame() : Folder(QDir::toNativeSeparators(QDir::currentPath())) {}

TSingleGame::~TSingleGame() {
    StopListening();
    // Closing the file lets go of the lock. The file itself stays: a start that has it
    // open may be about to lock it, and a name that led to another file by then would
    // let two games into the folder.
    if (LockFd >= 0) {
        _close(LockFd);
    }
}

TSingleGame::TTry TSingleGame::TryLock() {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const std::wstring roster = QString::fromLatin1(kRosterFileName).toStdWString();
    const wchar_t *name = kLockName;
    bool lockFile = true;
    THandle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD madeErr = file.Valid() ? ERROR_SUCCESS : GetLastError();
    if (!file.Valid()) {
        // A lock file that cannot be written is locked all the same: a lock needs only
        // an open file.
        file.Reset(CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    DWORD openErr = file.Valid() ? ERROR_SUCCESS : GetLastError();
    if (!file.Valid() && openErr == ERROR_FILE_NOT_FOUND && madeErr == ERROR_ACCESS_DENIED) {
        // None there, and none can be made: a folder that cannot be written, where no
        // rewrite can replace the roster. The roster is shared for everything, so that
        // the game's own reading and writing go on.
        name = roster.c_str();
        lockFile = false;
        file.Reset(CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        openErr = file.Valid() ? ERROR_SUCCESS : GetLastError();
    }
    const QString shown = QString::fromWCharArray(name);
    if (!file.Valid()) {
        LockProblem = lockFile
                          ? QStringLiteral("%1 cannot be opened: %2").arg(shown, Reason(openErr))
                          : QStringLiteral("%1 cannot be made (%2), nor %3 opened (%4)")
                                .arg(QString::fromWCharArray(kLockName), Reason(madeErr), shown,
                                     Reason(openErr));
        return TTry::Unlockable;
    }
    OVERLAPPED at = {};
    at.OffsetHigh = kLockHigh;
    if (!LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &at)) {
        const DWORD lockErr = GetLastError();
        if (lockErr == ERROR_LOCK_VIOLATION || lockErr == ERROR_IO_PENDING) {
            HolderPid = pid_t(HolderFromFile(name));
            return TTry::Held;
        }
        LockProblem = QStringLiteral("%1 cannot be locked: %2").arg(shown, Reason(lockErr));
        return TTry::Unlockable;
    }
    if (lockFile) {
        // Who holds it, for the messages of a later start that cannot reach this game.
        const QByteArray holder = QByteArray::number(qulonglong(GetCurrentProcessId())) + '\n' +
                                  ComputerName().toUtf8() + '\n';
        DWORD written = 0;
        if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == 0) {
            WriteFile(file.Get(), holder.constData(), DWORD(holder.size()), &written, nullptr);
            SetEndOfFile(file.Get());
        }
    }
    // The descriptor owns the handle from here on.
    LockFd = _open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), 0);
    if (LockFd < 0) {
        LockProblem = QStringLiteral("%1 cannot be kept open").arg(shown);
        return TTry::Unlockable;
    }
    file.Release();
    OwnLockFile = lockFile;
    return TTry::Taken;
}

TSingleGame::TClaim TSingleGame::Claim(std::function<void()> bringToFront,
                                       std::function<void(const QString &notice)> waiting) {
    BringToFront = std::move(bringToFront);
    const std::wstring name = PipeName();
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
            request.Send(name);
        }
        if (request.IsOpen()) {
            switch (request.Wait(kRetryMs)) {
            case TRequest::Raised:
                return RaisedOther;
            case TRequest::Gone:
                RequestTaken = false; // the game ended: the lock may be free now
                break;
            case TRequest::Waiting:
                if (request.Asked()) {
                    RequestTaken = true;
                    HolderPid = pid_t(request.Game());
                }
                break;
            }
        } else {
            Sleep(kRetryMs);
        }
        // The notice is drawn, and moved, while this start waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, kRetryMs);
        if (clock.elapsed() >= kGiveUpMs) {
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
    const QString program = ProgramOf(DWORD(HolderPid));
    return program.isEmpty() ? QStringLiteral("process %1").arg(HolderPid)
                             : QStringLiteral("process %1, %2").arg(HolderPid).arg(program);
}

void TSingleGame::Listen() {
    QString error;
    Server = TListener::Open(BringToFront, &error);
    if (!Server) {
        // The lock still keeps a second game out of the folder.
        qWarning("quintaro: %s, so a later start in this folder cannot reach this game",
                 qPrintable(error));
    }
}

void TSingleGame::StopListening() {
    Server.reset();
}
