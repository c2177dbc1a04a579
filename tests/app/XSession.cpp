// Quintaro - a dice game. MIT licence, see LICENSE.
#include "XSession.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/prctl.h>

namespace {

// Runs a private X server, with a window manager on request, as child processes and inspects or
// steers its windows as an X client through xcb. TXvfb::Start brings up Xvfb, learns its display
// number and may go on to StartManager, which polls through a short-lived TXClient until openbox
// has announced itself. Everything else reaches the server by that display name, so Start has to
// succeed first. The TXClient queries send a request and wait for its reply straight away, and
// TReply frees the reply with free, as xcb allocates it with malloc.
template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// A failed request yields a null reply. It becomes an empty pointer, for which the deleter is not
// called, so callers need only test the result.
template <typename T> TReply<T> Own(T *reply) {
    return TReply<T>(reply, &std::free);
}

} // namespace

// Asks with SIGTERM first and kills only after five seconds without an end, so a stubborn process
// can hold the caller for about ten. A process that was never started is left alone.
void StopProcess(QProcess &process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

// Returns an empty string on success, otherwise the reason. If the server fails to start, client
// is left as it was.
QString StartServerWithClient(std::unique_ptr<TXvfb> &server, std::unique_ptr<TXClient> &client) {
    server = std::make_unique<TXvfb>();
    QString error;
    if (!server->Start(&error)) {
        return error;
    }
    client = std::make_unique<TXClient>(server->Display());
    return client->IsConnected() ? QString()
                                 : QStringLiteral("cannot reach the X server ") + server->Display();
}

bool InstallBuild(const QString &cmake, const QString &buildDir, const QString &prefix,
                  int timeoutMs) {
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(cmake,
                  {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"), prefix});
    // waitForFinished is also false when cmake could not be started or ran out of time. The exit
    // status is tested before the code because a crashed process has no meaningful exit code.
    return install.waitForFinished(timeoutMs) && install.exitStatus() == QProcess::NormalExit &&
           install.exitCode() == 0;
}

void DieWithParent(QProcess &process) {
    // The modifier runs in the child between fork and exec, so it must be set before start, and
    // the setting survives the exec. Linux ties the signal to the thread that forked, not to the
    // whole process: the child is killed when that thread ends.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Builds on the caller's own environment and pins the program to the given X display: Qt is told
// to use xcb, and the Wayland variable is taken out.
QProcessEnvironment GameEnvironment(const QString &display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (env.contains(QStringLiteral("ASAN_OPTIONS"))) {
        // Appended at the end because the sanitizer lets a later option override an earlier one,
        // while the caller's other options stay in force.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":strict_string_checks=0"));
    }
    return env;
}

TXvfb::~TXvfb() {
    // The manager is a client of the server, so it is stopped first, while its connection still
    // stands.
    StopProcess(Manager);
    StopProcess(Server);
}

bool TXvfb::Start(QString *error, const QString &size, bool windowManager) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // Opened before the start, since the server's error output is directed to this file by name
    // and is read back below if no display number arrives.
    if (!ServerLog.open()) {
        *error = QStringLiteral("no file for the server's messages: ") + ServerLog.errorString();
        return false;
    }
    // -displayfd: the server takes the first free display number and writes it to its
    // standard output once it accepts clients.
    DieWithParent(Server);
    Server.setStandardErrorFile(ServerLog.fileName());
    // The depth is added to the size, so 640x480 becomes 640x480x24. With TCP off, clients connect
    // through local sockets.
    Server.start(program,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!Server.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: ") + Server.errorString();
        return false;
    }
    QByteArray number;
    // The number may arrive in pieces, such as "12" and then "3\n", so reading goes on to the
    // newline. The wait fails when the server quits or stays silent for 20 seconds.
    while (!number.contains('\n') && Server.waitForReadyRead(20000)) {
        number += Server.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        *error =
            QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(ServerLog.readAll());
        return false;
    }
    // "99\n" has been trimmed to "99" and becomes ":99". The name must be set before StartManager,
    // which passes it to openbox and to its own client.
    Name = QLatin1Char(':') + QString::fromLatin1(number);
    return !windowManager || StartManager(error);
}

bool TXvfb::StartManager(QString *error) {
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        *error = QStringLiteral("openbox is not installed");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Name);
    Manager.setProcessEnvironment(env);
    Manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Manager.setStandardOutputFile(QProcess::nullDevice());
    DieWithParent(Manager);
    Manager.start(openbox, {QStringLiteral("--sm-disable")});
    if (!Manager.waitForStarted(10000)) {
        *error = QStringLiteral("openbox did not start: ") + Manager.errorString();
        return false;
    }
    // If this client cannot connect, HasWindowManager stays false and the loop below ends at the
    // deadline.
    const TXClient client(Name);
    const QDeadlineTimer deadline(20000);
    while (!client.HasWindowManager()) {
        // The wait for its end is the pause between looks, and notices it quitting.
        if (deadline.hasExpired() || Manager.waitForFinished(50)) {
            *error = QStringLiteral("openbox did not take the screen");
            return false;
        }
    }
    // Give it a moment to finish setting up after it has announced itself.
    QThread::msleep(200);
    return true;
}

TXClient::TXClient(const QString &display) {
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns an object even on failure, and that object must be released too.
    // Connection is assigned only after this test, so the null checks in the other methods can
    // tell a failed connection.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    Connection = connection;
    Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
}

TXClient::~TXClient() {
    if (Connection) {
        xcb_disconnect(Connection);
    }
}

std::uint32_t TXClient::Atom(const char *name) const {
    auto reply = Own(xcb_intern_atom_reply(
        Connection,
        xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

QString TXClient::Title(std::uint32_t window) const {
    // _NET_WM_NAME holds the title in UTF-8; WM_NAME is the old Latin-1 fallback.
    const std::uint32_t netName = Atom("_NET_WM_NAME");
    // The order is the preference: the first property that exists decides, even if its text is
    // empty. The length 1024 counts units of four bytes, so up to 4096 bytes are read.
    for (std::uint32_t property : {netName, std::uint32_t{XCB_ATOM_WM_NAME}}) {
        auto reply = Own(xcb_get_property_reply(
            Connection,
            xcb_get_property(Connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (reply && reply->type != XCB_ATOM_NONE) {
            const char *text = static_cast<const char *>(xcb_get_property_value(reply.get()));
            // Property data has no terminating zero, so the length has to go along with the
            // pointer.
            const int length = xcb_get_property_value_length(reply.get());
            return property == netName ? QString::fromUtf8(text, length)
                                       : QString::fromLatin1(text, length);
        }
    }
    return {};
}

// A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root.
bool TXClient::HasWindowManager() const {
    if (!Connection) {
        return false;
    }
    auto reply = Own(xcb_get_property_reply(Connection,
                                            xcb_get_property(Connection, 0, Root,
                                                             Atom("_NET_SUPPORTING_WM_CHECK"),
                                                             XCB_ATOM_WINDOW, 0, 1),
                                            nullptr));
    // One unit of four bytes is enough for a window id. A property that is missing or of another
    // type comes back with no data, hence the test on length.
    return reply && xcb_get_property_value_length(reply.get()) > 0;
}

std::vector<TXClient::TWindow> TXClient::VisibleWindows() const {
    std::vector<TWindow> windows;
    if (!Connection) {
        return windows;
    }
    // Without a window manager, top-level windows are the root's own children.
    auto tree = Own(xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), nullptr));
    if (!tree) {
        return windows;
    }
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        auto attributes = Own(xcb_get_window_attributes_reply(
            Connection, xcb_get_window_attributes(Connection, children[i]), nullptr));
        // A window may vanish between the tree query and this one; its reply is then null and it
        // is skipped. Viewable means that the window and all its ancestors are mapped.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            windows.push_back({children[i], Title(children[i])});
        }
    }
    return windows;
}

// A polite request, as from a title bar's close button: the program decides what to do with it, so
// the window may still be there after the call.
void TXClient::Close(std::uint32_t window) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask makes the server deliver the event to the client that created the
    // window.
    xcb_send_event(Connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    // No reply is awaited here, so without the flush the request could sit in xcb's output buffer.
    xcb_flush(Connection);
}

// Places a plain white window at the screen's top left corner and gives it the focus. It belongs
// to this connection and disappears when the TXClient is destroyed. Returns 0 without a
// connection.
std::uint32_t TXClient::MapCover(int width, int height) const {
    if (!Connection) {
        return 0;
    }
    const xcb_window_t window = xcb_generate_id(Connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, window, Root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    xcb_map_window(Connection, window);
    xcb_set_input_focus(Connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // A round trip: once it returns, the server has mapped the window.
    Own(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    return window;
}

// Reads a property as a list of 32-bit values, at most 4096 of them. IsMinimized uses it for
// WM_STATE as well, whose values are not all windows.
std::vector<std::uint32_t> TXClient::WindowList(std::uint32_t window, const char *property) const {
    std::vector<std::uint32_t> windows;
    if (!Connection) {
        return windows;
    }
    auto reply = Own(xcb_get_property_reply(
        Connection,
        xcb_get_property(Connection, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    // A missing property is reported with format 0 and so gives an empty list.
    if (reply && reply->format == 32) {
        const auto *ids = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes make 3 entries.
        windows.assign(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
    }
    return windows;
}

std::vector<std::uint32_t> TXClient::ManagedWindows() const {
    // The window manager keeps this list on the root, from the bottom window to the top one, so it
    // is empty where none maintains it.
    return WindowList(Root, "_NET_CLIENT_LIST_STACKING");
}

std::uint32_t TXClient::ActiveWindow() const {
    const std::vector<std::uint32_t> active = WindowList(Root, "_NET_ACTIVE_WINDOW");
    // 0 stands for no active window, whether the property is missing or itself holds 0.
    return active.empty() ? 0 : active.front();
}

// Minimizing is the window manager's job, so the event goes to the root with the masks a manager
// listens for, and message.window names the window meant. The call does not wait for the effect;
// IsMinimized shows when it has happened.
void TXClient::Minimize(std::uint32_t window) const {
    constexpr std::uint32_t kIconicState = 3;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_CHANGE_STATE");
    message.data.data32[0] = kIconicState;
    xcb_send_event(Connection, 0, Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(Connection);
}

bool TXClient::IsMinimized(std::uint32_t window) const {
    constexpr std::uint32_t kIconicState = 3;
    const std::vector<std::uint32_t> state = WindowList(window, "WM_STATE");
    // The first value of WM_STATE is the state. A window without the property, such as one no
    // manager has taken on, counts as not minimized.
    return !state.empty() && state.front() == kIconicState;
}
