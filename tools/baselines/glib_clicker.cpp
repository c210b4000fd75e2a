// Baseline for the click benchmarks: the plainest periodic clicker a person might write, a GLib
// g_timeout_add(interval) that presses and releases a button through XTest on every timeout.
//   glib_clicker COUNT INTERVAL_MS [BUTTON]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct Clicker {
    Display* display;
    unsigned button;
    long remaining;
    GMainLoop* loop;
};

gboolean clickOnce(gpointer data) {
    auto* clicker = static_cast<Clicker*>(data);
    XTestFakeButtonEvent(clicker->display, clicker->button, True, CurrentTime);
    XTestFakeButtonEvent(clicker->display, clicker->button, False, CurrentTime);
    XFlush(clicker->display);
    if (--clicker->remaining <= 0) {
        g_main_loop_quit(clicker->loop);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: glib_clicker COUNT INTERVAL_MS [BUTTON]\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const long interval = std::strtol(argv[2], nullptr, 10);
    const unsigned button = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1U;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "glib_clicker: no X display\n");
        return 1;
    }
    std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                  &g_main_loop_unref);
    Clicker clicker{display.get(), button, count, loop.get()};
    g_timeout_add(static_cast<guint>(interval), clickOnce, &clicker);
    g_main_loop_run(loop.get());
    return 0;
}
