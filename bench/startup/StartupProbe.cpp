// Quintaro - a dice game. MIT licence, see LICENSE.
//
// startup_probe TITLE FOLDER PROGRAM
//
// Starts PROGRAM in FOLDER on the X server named by DISPLAY, waits for a top-level
// window titled TITLE to be mapped, closes it as a window manager's close box does,
// and prints one line: the milliseconds from the process start to the window's
// mapping, and the program's peak resident memory in kilobytes. The X server reports
// the mapping as an event, so no polling delay enters the figure.
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 60000;

template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> TReply<T> Own(T *reply) {
    return TReply<T>(reply, &std::free);
}

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name) {
    auto reply = Own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string Title(xcb_connection_t *c, xcb_window_t w, xcb_atom_t netName) {
    for (xcb_atom_t property : {netName, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        auto reply = Own(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (reply && reply->type != XCB_ATOM_NONE) {
            return std::string(
                static_cast<const char *>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        }
    }
    return {};
}

void Close(xcb_connection_t *c, xcb_window_t w) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TITLE FOLDER PROGRAM\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startup_probe: cannot connect to the X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    // Every top-level window's mapping is reported to whoever watches the root.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        if (chdir(argv[2]) != 0) {
            std::perror(argv[2]);
            _exit(127);
        }
        execl(argv[3], argv[3], static_cast<char *>(nullptr));
        std::perror(argv[3]);
        _exit(127);
    }

    double shown = -1;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (shown < 0 && NowMs() - start < kTimeoutMs) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const double at = NowMs();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (shown < 0 && Title(c, map->window, netName) == title) {
                    shown = at;
                    Close(c, map->window);
                }
            }
            std::free(event);
        }
        if (shown < 0 && poll(&fd, 1, 100) < 0 && errno != EINTR) {
            break;
        }
        if (xcb_connection_has_error(c)) {
            break;
        }
    }
    if (shown < 0) {
        kill(child, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    xcb_disconnect(c);
    if (shown < 0) {
        std::fprintf(stderr, "startup_probe: no window \"%s\" within %d ms\n", title.c_str(),
                     kTimeoutMs);
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_probe: %s did not end cleanly (status %d)\n", argv[3],
                     status);
        return 1;
    }
    std::printf("%.2f %ld\n", shown - start, usage.ru_maxrss);
    return 0;
}
