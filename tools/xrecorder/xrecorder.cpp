// xrecorder: a small X client for the end-to-end tests. It maps a window at a known place and writes
// one line per button event it receives, flushed at once:
//     press <button> <server time in ms>
//     release <button> <server time in ms>
// After the window is mapped it writes "ready <window id>". Usage:
//     xrecorder [--geometry WxH+X+Y] [--title TEXT] [--out FILE]
// It runs until it is killed or its window is closed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Options {
    int x = 300;
    int y = 300;
    unsigned width = 400;
    unsigned height = 300;
    std::string title = "xrecorder";
    std::string out;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--geometry") {
            if (std::sscanf(value, "%ux%u+%d+%d", &options.width, &options.height, &options.x, &options.y) !=
                4) {
                return false;
            }
        } else if (name == "--title") {
            options.title = value;
        } else if (name == "--out") {
            options.out = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != stdout) {
            std::fclose(file);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs("usage: xrecorder [--geometry WxH+X+Y] [--title TEXT] [--out FILE]\n", stderr);
        return 2;
    }
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("xrecorder: cannot open the X display\n", stderr);
        return 1;
    }
    const std::unique_ptr<std::FILE, FileCloser> out(
        options.out.empty() ? stdout : std::fopen(options.out.c_str(), "w"));
    if (!out) {
        std::perror("xrecorder");
        return 1;
    }
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), options.x, options.y, options.width,
                                              options.height, 0, BlackPixel(d, screen), 0xd0e8ff);
    // A position the user asked for: the window manager keeps it.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = options.x;
    hints.y = options.y;
    hints.width = static_cast<int>(options.width);
    hints.height = static_cast<int>(options.height);
    XSetWMNormalHints(d, window, &hints);
    XStoreName(d, window, options.title.c_str());
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, window, &deleteWindow, 1);
    XSelectInput(d, window, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapWindow(d, window);

    for (;;) {
        XEvent event{};
        XNextEvent(d, &event);
        switch (event.type) {
        case MapNotify:
            std::fprintf(out.get(), "ready 0x%lx\n", window);
            break;
        case ButtonPress:
        case ButtonRelease:
            std::fprintf(out.get(), "%s %u %lu\n", event.type == ButtonPress ? "press" : "release",
                         event.xbutton.button, static_cast<unsigned long>(event.xbutton.time));
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                return 0;
            }
            break;
        default:
            break;
        }
        std::fflush(out.get());
    }
}
