// Quintaro - a dice game. MIT licence, see LICENSE.
#include "XSession.h"

#include <QStandardPaths>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/prctl.h>

namespace {

template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> TReply<T> Own(T *reply) {
    return TReply<T>(reply, &std::free);
}

} // namespace

void DieWithParent(QProcess &process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

TXvfb::~TXvfb() {
    if (Server.state() != QProcess::NotRunning) {
        Server.terminate();
        if (!Server.waitForFinished(5000)) {
            Server.kill();
            Server.waitForFinished(5000);
        }
    }
}

bool TXvfb::Start(QString *error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // -displayfd: the server takes the first free display number and writes it to its
    // standard output once it accepts clients.
    DieWithParent(Server);
    Server.setProcessChannelMode(QProcess::SeparateChannels);
    Server.start(program,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!Server.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: ") + Server.errorString();
        return false;
    }
    QByteArray number;
    while (!number.contains('\n') && Server.waitForReadyRead(20000)) {
        number += Server.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb named no display: ") +
                 QString::fromLocal8Bit(Server.readAllStandardError());
        return false;
    }
    Name = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

TXClient::TXClient(const QString &display) {
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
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
    for (std::uint32_t property : {netName, std::uint32_t{XCB_ATOM_WM_NAME}}) {
        auto reply = Own(xcb_get_property_reply(
            Connection,
            xcb_get_property(Connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (reply && reply->type != XCB_ATOM_NONE) {
            const char *text = static_cast<const char *>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            return property == netName ? QString::fromUtf8(text, length)
                                       : QString::fromLatin1(text, length);
        }
    }
    return {};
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
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            windows.push_back({children[i], Title(children[i])});
        }
    }
    return windows;
}

void TXClient::Close(std::uint32_t window) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(Connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(Connection);
}
