// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

// One game per data folder. Two games in one folder would each hold their own copy of
// the roster and overwrite each other's players and high scores, so the game that
// starts first takes a lock in the folder; a later start there asks that game, through
// a local socket named after the folder, to come to the front, and ends without
// touching the roster. The socket is a plain Unix-domain one, so that the program needs
// no networking library. A lock left by a game that was killed is taken over.
class TSingleGame {
public:
    enum TClaim {
        Claimed,      // this is the folder's game
        Unguarded,    // the folder takes no lock (read-only, say): the game runs as before
        RaisedOther,  // the folder's game was asked to come to the front: end with 0
        OtherUnheard, // a game holds the folder but did not answer
    };

    // For the current folder. Needs the application object.
    TSingleGame();
    ~TSingleGame();
    TSingleGame(const TSingleGame &) = delete;
    TSingleGame &operator=(const TSingleGame &) = delete;

    // Takes the folder's lock, or asks the game that holds it to come to the front. Once
    // claimed, the folder's later starts are answered from the event loop by calling
    // `bringToFront`.
    TClaim Claim(std::function<void()> bringToFront);
    // Stops answering; the lock is kept until the object goes.
    void StopListening();

    // The socket name of a folder: its canonical path hashed, with the user's id, so
    // that names neither clash nor grow with the path.
    static QString ServerName(const QString &folder);
    // Where that socket lives: in the user's private runtime folder when there is one,
    // else in the temp folder. Empty when the path is too long for a socket address.
    static QString SocketPath(const QString &folder);
    // The lock file's name in the folder.
    static QString LockName();

private:
    class TListener;

    void Listen();
    bool Unreadable() const;

    QString Folder;
    QLockFile Lock;
    std::unique_ptr<TListener> Server;
    std::function<void()> BringToFront;
};
