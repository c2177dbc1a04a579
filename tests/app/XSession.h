// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QProcess>
#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// A private virtual X server for one test program: Xvfb on a display number it picks
// itself, so that tests running side by side never meet. Killed when the object goes,
// and by the kernel should the test itself die.
class TXvfb {
public:
    TXvfb() = default;
    ~TXvfb();
    TXvfb(const TXvfb &) = delete;
    TXvfb &operator=(const TXvfb &) = delete;

    // False with the reason in `error` when the server does not come up.
    bool Start(QString *error);
    QString Display() const { return Name; }

private:
    QProcess Server;
    QString Name;
};

// A client of an X server that sees what a window manager sees: the visible top-level
// windows with their titles, and closes a window as a frame's close box does
// (WM_DELETE_WINDOW), which is how a player ends the game.
class TXClient {
public:
    struct TWindow {
        std::uint32_t Id;
        QString Title;
    };

    explicit TXClient(const QString &display);
    ~TXClient();
    TXClient(const TXClient &) = delete;
    TXClient &operator=(const TXClient &) = delete;

    bool IsConnected() const { return Connection != nullptr; }
    std::vector<TWindow> VisibleWindows() const;
    void Close(std::uint32_t window) const;

private:
    std::uint32_t Atom(const char *name) const;
    QString Title(std::uint32_t window) const;

    xcb_connection_t *Connection = nullptr;
    std::uint32_t Root = 0;
};

// Lets a child started by a test die with the test (Linux: PR_SET_PDEATHSIG).
void DieWithParent(QProcess &process);
