// Quintaro - a dice game. MIT licence, see LICENSE.
//
// startup_probe [-t SECONDS] TITLE FOLDER PROGRAM
//
// Starts PROGRAM in FOLDER on the X server named by DISPLAY and waits for its first
// full frame: a top-level window titled TITLE is mapped, and the areas the X server
// reports drawn after that map (the DAMAGE extension) cover the whole window. Then it
// closes the window as a window manager's close box does and prints one line: the
// milliseconds from the process start to the first full frame, the program's peak
// resident memory in kilobytes, and the milliseconds to the mapping alone.
//
// A window is mapped before anything is drawn into it, so the mapping alone would
// flatter a program that does its work between the mapping and the first paint. The
// damage is watched on the root window, set up before the program starts: drawing into
// any window shows there, so no report can slip by before the probe learns the
// window's id. The X server sends every report as an event; no polling delay enters
// the figure.
//
// Exit status: 0 with the line printed; 1 when the program failed or ended first; 2
// for a bad call or a server without DAMAGE; 3 when no full frame came within the
// time limit (default 60 s), after which the program is killed and the line shows "-"
// for the frame.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// Which pixels of one window, in root coordinates, have been drawn since it was mapped.
class Coverage {
public:
    explicit Coverage(int screenWidth, int screenHeight)
        : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

    // Starts over for a window at this place. Only its part on the screen can be
    // drawn, so only that part is waited for.
    void Reset(int x, int y, int width, int height) {
        x_ = std::max(x, 0);
        y_ = std::max(y, 0);
        width_ = std::max(std::min(x + width, screenWidth_) - x_, 0);
        height_ = std::max(std::min(y + height, screenHeight_) - y_, 0);
        drawn_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        left_ = static_cast<long>(drawn_.size());
    }

    // Marks the part of the rectangle that lies on the window; true once every pixel of
    // the window has been drawn.
    bool Add(int x, int y, int width, int height) {
        const int left = std::max(x, x_);
        const int top = std::max(y, y_);
        const int right = std::min(x + width, x_ + width_);
        const int bottom = std::min(y + height, y_ + height_);
        for (int row = top; row < bottom; ++row) {
            const std::size_t base =
                static_cast<std::size_t>(row - y_) * static_cast<std::size_t>(width_);
            for (int col = left; col < right; ++col) {
                std::uint8_t &pixel = drawn_[base + static_cast<std::size_t>(col - x_)];
                left_ -= pixel == 0 ? 1 : 0;
                pixel = 1;
            }
        }
        return Full();
    }

    bool Full() const { return !drawn_.empty() && left_ == 0; }

private:
    int screenWidth_;
    int screenHeight_;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> drawn_;
    long left_ = 0;
};

int Usage(const char *self) {
    std::fprintf(stderr, "usage: %s [-t SECONDS] TITLE FOLDER PROGRAM\n", self);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    double timeoutMs = 60000;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-t") == 0) {
        timeoutMs = std::atof(argv[2]) * 1e3;
        first = 3;
    }
    if (argc - first != 3 || timeoutMs <= 0) {
        return Usage(argv[0]);
    }
    const std::string title = argv[first];
    const char *folder = argv[first + 1];
    const char *program = argv[first + 2];
    const bool trace = std::getenv("QUINTARO_PROBE_TRACE") != nullptr;

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startup_probe: cannot connect to the X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (damageExt == nullptr || !damageExt->present) {
        std::fprintf(stderr, "startup_probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    // The extension refuses every other request until the version is agreed.
    Own(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const std::uint8_t damageNotify = damageExt->first_event + XCB_DAMAGE_NOTIFY;

    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    // Every top-level window's mapping and move is reported to whoever watches the root.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // Raw rectangles: one report for every drawing, none merged away or held back
    // until the last report is acknowledged.
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    Own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // both are in place
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startup_probe: the X server refused the damage watch\n");
        return 2;
    }

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        if (chdir(folder) != 0) {
            std::perror(folder);
            _exit(127);
        }
        execl(program, program, static_cast<char *>(nullptr));
        std::perror(program);
        _exit(127);
    }

    xcb_window_t window = XCB_WINDOW_NONE;
    Coverage coverage(screen->width_in_pixels, screen->height_in_pixels);
    double mapped = -1;
    double shown = -1;
    bool ended = false;
    int status = 0;
    rusage usage{};
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (shown < 0 && NowMs() - start < timeoutMs) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const double at = NowMs() - start;
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && window == XCB_WINDOW_NONE) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (Title(c, map->window, netName) == title) {
                    auto geometry =
                        Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr));
                    if (geometry) {
                        window = map->window;
                        mapped = at;
                        coverage.Reset(geometry->x + geometry->border_width,
                                       geometry->y + geometry->border_width, geometry->width,
                                       geometry->height);
                        if (trace) {
                            std::fprintf(stderr, "%8.2f map %dx%d+%d+%d\n", at, geometry->width,
                                         geometry->height, geometry->x, geometry->y);
                        }
                    }
                }
            } else if (type == XCB_CONFIGURE_NOTIFY && window != XCB_WINDOW_NONE) {
                // A window moved or resized after its mapping has its first frame still
                // to come at the new place.
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                if (configure->window == window) {
                    coverage.Reset(configure->x + configure->border_width,
                                   configure->y + configure->border_width, configure->width,
                                   configure->height);
                }
            } else if (type == damageNotify && window != XCB_WINDOW_NONE && shown < 0) {
                const auto *report = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (trace) {
                    std::fprintf(stderr, "%8.2f damage %dx%d+%d+%d\n", at, report->area.width,
                                 report->area.height, report->area.x, report->area.y);
                }
                if (coverage.Add(report->area.x, report->area.y, report->area.width,
                                 report->area.height)) {
                    shown = at;
                    Close(c, window);
                }
            }
            std::free(event);
        }
        if (shown >= 0 || xcb_connection_has_error(c)) {
            break;
        }
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            ended = true;
            break;
        }
        if (poll(&fd, 1, 50) < 0 && errno != EINTR) {
            break;
        }
    }
    if (!ended) {
        if (shown < 0) {
            kill(child, SIGKILL);
        }
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    xcb_disconnect(c);
    if (ended) {
        std::fprintf(stderr, "startup_probe: %s ended (status %d) before its first frame\n",
                     program, status);
        return 1;
    }
    if (shown < 0) {
        // The memory the program had reached by then still tells something.
        std::printf("- %ld %.2f\n", usage.ru_maxrss, mapped);
        std::fprintf(stderr, "startup_probe: no full frame of \"%s\" within %.0f s\n",
                     title.c_str(), timeoutMs / 1e3);
        return 3;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_probe: %s did not end cleanly (status %d)\n", program,
                     status);
        return 1;
    }
    std::printf("%.2f %ld %.2f\n", shown, usage.ru_maxrss, mapped);
    return 0;
}
