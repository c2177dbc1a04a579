// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

// One game per data folder. Two games in one folder would each hold their own copy of
// the roster and overwrite each other's players and high scores, so the game that
// starts first holds a kernel lock (flock) on a file of the folder; a later start there
// asks that game, through a local socket named after the folder's identity, to come to
// the front, and ends without touching the roster. The system drops the lock when its
// game ends in any way, so there is nothing to take over, nothing to write and nothing
// to flush. The socket is a plain Unix-domain one, so that the program needs no
// networking library.
//
// The file locked is quintaro.lock, made empty when missing. In a folder the player
// cannot write, where none can be made, the roster itself is locked: no rename can
// replace it there, so every game meets the same file. Where the folder can be
// written, the roster is not locked, because a rewrite renames a new file over it and a
// later start would lock that one while the first game holds the old.
class TSingleGame {
public:
    enum TClaim {
        Claimed,      // this is the folder's game
        Unguarded,    // the folder cannot be locked (say, its file system takes no locks)
        RaisedOther,  // the folder's game was asked to come to the front: end with 0
        OtherUnheard, // the folder is held, but its game did not answer: see UnheardText
    };

    // For the current folder. Needs the application object.
    TSingleGame();
    ~TSingleGame();
    TSingleGame(const TSingleGame &) = delete;
    TSingleGame &operator=(const TSingleGame &) = delete;

    // Takes the folder's lock, or asks the game that holds it to come to the front. Once
    // claimed, the folder's later starts are answered from the event loop by calling
    // `bringToFront`. While it waits for an answer the events are processed; after about
    // a second without one, `waiting` is called once with a line that names the folder
    // and the game waited for (a window shown from it is drawn). It waits ten seconds at
    // the most.
    TClaim Claim(std::function<void()> bringToFront,
                 std::function<void(const QString &notice)> waiting = {});
    // Stops answering; the lock is kept until the object goes.
    void StopListening();

    // After OtherUnheard, what the player is told: what holds the folder, as far as it can
    // be seen, and what to do.
    QString UnheardText() const;

private:
    class TListener;
    enum class TTry { Taken, Held, Unlockable };

    TTry TryLock();
    void Listen();
    QString WaitingText() const;
    QString Holder() const;

    QString Folder; // for the player's eyes only: every file is reached from the folder
    int LockFd = -1;
    bool OwnLockFile = false; // quintaro.lock, which goes with the game
    QString LockProblem;
    // The file that was held by another, and its holder as far as it is known.
    dev_t HeldDevice = 0;
    ino_t HeldInode = 0;
    pid_t HolderPid = 0;
    bool RequestTaken = false;
    std::unique_ptr<TListener> Server;
    std::function<void()> BringToFront;
};
