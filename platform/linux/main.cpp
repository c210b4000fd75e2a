// Tavrel on Linux: the program on Qt widgets over X11 (XWayland under a Wayland session), its clicks
// and F9 through the desktop portals on a Wayland session that has them.
#include "app/program.h"
#include "platform/linux/desktop_services.h"
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/x11/x_display.h"
#include "toolkit/application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace tavrel;
    // The desktop services speak X11, so the widgets must be on X11 too: XWayland under Wayland, even
    // where the session asks every Qt program for Wayland (many set QT_QPA_PLATFORM=wayland for all).
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    linuxqt::XDisplayPtr display = linuxqt::openDisplay();
    if (!display) {
        std::fputs("tavrel: no X display available (DISPLAY is not set or cannot be opened)\n", stderr);
        return 1;
    }
    QApplication qt(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The program ends through its own exit steps, never because its last window was hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    linuxqt::QtPlatform platform(*display, linuxqt::SystemPrograms{});
    linuxqt::chooseDesktopServices(platform);
    toolkit::Application app(platform);
    platform.attach(app);
    app::Program program(app);
    platform.start([&program] { program.start(); });
    return app.ended() ? 0 : QApplication::exec();
}
