// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryFile>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

// A private virtual X server for one test program: Xvfb on a display number it picks
// itself, so that tests running side by side never meet, with a screen of the size asked
// ("1366x768") and a window manager (openbox) on it when asked. Killed when the object
// goes, and by the kernel should the test itself die. It needs no event loop, so it may
// be started before the application object exists, as a program on the xcb platform
// must, which connects to the display when it is made.
class TXvfb {
public:
    TXvfb() = default;
    ~TXvfb();
    TXvfb(const TXvfb &) = delete;
    TXvfb &operator=(const TXvfb &) = delete;

    // False with the reason in `error` when the server or the window manager does not
    // come up.
    bool Start(QString *error, const QString &size = QStringLiteral("1280x1024"),
               bool windowManager = false);
    QString Display() const { return Name; }

private:
    bool StartManager(QString *error);

    QProcess Server;
    QProcess Manager;
    // The server's messages: in a file, which no event loop has to keep draining.
    QTemporaryFile ServerLog;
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
    // True once a window manager has named itself on the root window.
    bool HasWindowManager() const;
    // In stacking order: the last one is on top of the others.
    std::vector<TWindow> VisibleWindows() const;
    void Close(std::uint32_t window) const;
    // What a window manager keeps on the root window: the windows it manages, bottom to
    // top, and the one it made active (0 when none).
    std::vector<std::uint32_t> ManagedWindows() const;
    std::uint32_t ActiveWindow() const;
    // Asks the window manager to minimize a window, as its frame's button does; whether
    // it is minimized (its WM_STATE says iconic).
    void Minimize(std::uint32_t window) const;
    bool IsMinimized(std::uint32_t window) const;
    QString Title(std::uint32_t window) const;
    // Maps a plain window of the given size at the screen's top left, on top of every
    // other, as another program's window that covers the game would be; it takes the
    // keyboard focus. It goes with this client.
    std::uint32_t MapCover(int width, int height) const;

private:
    std::uint32_t Atom(const char *name) const;
    std::vector<std::uint32_t> WindowList(std::uint32_t window, const char *property) const;

    xcb_connection_t *Connection = nullptr;
    std::uint32_t Root = 0;
};

// Lets a child started by a test die with the test (Linux: PR_SET_PDEATHSIG).
void DieWithParent(QProcess &process);

// Asks a child to end, and kills it when it does not within a few seconds.
void StopProcess(QProcess &process);

// A private X server and a client of it, for the whole of a test; empty, or the reason
// when either cannot be had.
QString StartServerWithClient(std::unique_ptr<TXvfb> &server, std::unique_ptr<TXClient> &client);

// Installs a build's tree under prefix, as `cmake --install` does, its output passed on;
// true when that ended well within timeoutMs.
bool InstallBuild(const QString &cmake, const QString &buildDir, const QString &prefix,
                  int timeoutMs);

// The environment of a game started on the X server of this display: this process's own,
// with the display, Qt's X11 platform and no Wayland. libxkbcommon-x11, which Qt's X11
// platform calls at connection, hands strndup a buffer without a terminating zero;
// strndup reads at most n bytes, so that is sound, but the sanitizers' strict string
// checks report it, so a sanitized child runs without them (the game's own strings stay
// checked by every offscreen test).
QProcessEnvironment GameEnvironment(const QString &display);
