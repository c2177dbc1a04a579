// Quintaro - a dice game. MIT licence, see LICENSE.
//
// roll_probe TITLE PAUSE_MS
//
// Times the Roll button's reaction in a window titled TITLE on the X server named by
// DISPLAY, a game under way with the button reading Roll 1: a click on the button (the
// X server's test extension presses and releases the pointer's first button over it),
// until the areas the X server reports drawn after the release (the DAMAGE extension)
// cover the five dice in the Rolled column. Then it picks the dice up with another
// click, waits PAUSE_MS and rolls again, timed the same way. Prints one line: the
// milliseconds of the first roll and of the roll after the pause.
//
// The dice lie in a column of the window that nothing else on it repaints at a click:
// x from 20 to 75, above the Roll button. The reports are counted there until five
// dice of 55 x 55 pixels have been drawn.
//
// Exit status: 0 with the line printed; 2 for a bad call or a server without DAMAGE or
// the test extension, or no such window; 3 when the dice were not drawn within 10 s.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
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

// The window's place on the screen, in root coordinates.
struct TPlace {
    int X = 0;
    int Y = 0;
};

// The dice column, in window coordinates.
constexpr int kColumnLeft = 20;
constexpr int kColumnWidth = 55;
constexpr int kColumnHeight = 405;
constexpr long kDicePixels = 5L * 55 * 55;
// The middle of the Roll button, in window coordinates, whatever the menu bar's height.
constexpr int kButtonX = 96;
constexpr int kButtonY = 440;
constexpr double kTimeoutMs = 10000;

class TProbe {
public:
    TProbe(xcb_connection_t *c, xcb_window_t root, TPlace place, std::uint8_t damageNotify)
        : C(c), Root(root), Place(place), DamageNotify(damageNotify) {}

    // Clicks the button; with `timed`, returns the milliseconds from the release until
    // the dice column has been drawn over, or -1 when it was not within the limit.
    // Untimed, waits the same way for the column to be drawn (the dice hidden).
    double Click() {
        Drain();
        Drawn.assign(static_cast<std::size_t>(kColumnWidth) * kColumnHeight, 0);
        Left = kDicePixels;
        const int x = Place.X + kButtonX;
        const int y = Place.Y + kButtonY;
        xcb_test_fake_input(C, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        xcb_test_fake_input(C, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Own(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr));
        // The press repaints the button only; what the roll draws comes after the release.
        Drain();
        xcb_test_fake_input(C, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(C);
        const double start = NowMs();
        pollfd fd{xcb_get_file_descriptor(C), POLLIN, 0};
        while (NowMs() - start < kTimeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(C)) {
                const double at = NowMs() - start;
                const bool done = Take(event);
                std::free(event);
                if (done) {
                    return at;
                }
            }
            if (xcb_connection_has_error(C)) {
                break;
            }
            poll(&fd, 1, 50);
        }
        return -1;
    }

private:
    void Drain() {
        Own(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(C)) {
            std::free(event);
        }
    }

    // Counts a report's pixels in the dice column; true once the dice are covered.
    bool Take(xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) != DamageNotify) {
            return false;
        }
        const auto *report = reinterpret_cast<xcb_damage_notify_event_t *>(event);
        const int left = std::max<int>(report->area.x, Place.X + kColumnLeft);
        const int top = std::max<int>(report->area.y, Place.Y);
        const int right = std::min<int>(report->area.x + report->area.width,
                                        Place.X + kColumnLeft + kColumnWidth);
        const int bottom =
            std::min<int>(report->area.y + report->area.height, Place.Y + kColumnHeight);
        for (int row = top; row < bottom; ++row) {
            for (int col = left; col < right; ++col) {
                std::uint8_t &pixel = Drawn[static_cast<std::size_t>(row - Place.Y) * kColumnWidth +
                                            static_cast<std::size_t>(col - Place.X - kColumnLeft)];
                Left -= pixel == 0 ? 1 : 0;
                pixel = 1;
            }
        }
        return Left <= 0;
    }

    xcb_connection_t *C;
    xcb_window_t Root;
    TPlace Place;
    std::uint8_t DamageNotify;
    std::vector<std::uint8_t> Drawn;
    long Left = 0;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE PAUSE_MS\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int pauseMs = std::atoi(argv[2]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "roll_probe: cannot connect to the X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    const xcb_query_extension_reply_t *testExt = xcb_get_extension_data(c, &xcb_test_id);
    if (!damageExt || !damageExt->present || !testExt || !testExt->present) {
        std::fprintf(stderr, "roll_probe: the X server lacks DAMAGE or XTEST\n");
        return 2;
    }
    Own(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");

    // The window: a mapped child of the root with that title.
    xcb_window_t window = XCB_WINDOW_NONE;
    auto tree = Own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && !window; ++i) {
            auto attributes = Own(xcb_get_window_attributes_reply(
                c, xcb_get_window_attributes(c, children[i]), nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                Title(c, children[i], netName) == title) {
                window = children[i];
            }
        }
    }
    auto geometry = window ? Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr))
                           : Own<xcb_get_geometry_reply_t>(nullptr);
    if (!geometry) {
        std::fprintf(stderr, "roll_probe: no window \"%s\" on the screen\n", title.c_str());
        return 2;
    }
    const TPlace place{geometry->x + geometry->border_width, geometry->y + geometry->border_width};
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);

    TProbe probe(c, root, place, damageExt->first_event + XCB_DAMAGE_NOTIFY);
    const double first = probe.Click();
    const double pickUp = first < 0 ? -1 : probe.Click();
    if (pickUp >= 0) {
        usleep(static_cast<useconds_t>(pauseMs) * 1000);
    }
    const double again = pickUp < 0 ? -1 : probe.Click();
    xcb_damage_destroy(c, damage);
    xcb_disconnect(c);
    if (again < 0) {
        std::printf("- -\n");
        std::fprintf(stderr, "roll_probe: the dice of \"%s\" were not drawn\n", title.c_str());
        return 3;
    }
    std::printf("%.2f %.2f\n", first, again);
    return 0;
}
