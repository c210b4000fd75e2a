// Tavrel on Linux: the program on Qt widgets over X11 (XWayland under a Wayland session), its clicks
// and F9 through the desktop portals or the compositor's virtual pointer on a Wayland session that has
// them. `tavrel --toggle` asks the running program to start or stop, over the session bus.
#include "app/program.h"
#include "platform/linux/command_line.h"
#include "platform/linux/desktop_services.h"
#include "platform/linux/names/app_id.h"
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/toggle_command.h"
#include "platform/linux/x11/x_display.h"
#include "toolkit/application.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

int runProgram(int argc, char** argv) {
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
    // The desktop entry the window belongs to, by the same name the portals know the program by.
    QGuiApplication::setDesktopFileName(linuxqt::appId);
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

} // namespace

int main(int argc, char** argv) {
    using namespace tavrel::linuxqt;
    const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
    const CommandLine line = readCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
    switch (line.command) {
    case Command::Run:
        return runProgram(argc, argv);
    case Command::Toggle: {
        // The session bus only: no window, no X display.
        const QCoreApplication qt(argc, argv);
        return askRunningProgramsToToggle();
    }
    case Command::Help:
        std::fputs(usageText(), stdout);
        return 0;
    case Command::Version:
        std::fputs(versionText(), stdout);
        return 0;
    case Command::Unknown:
        break;
    }
    std::fprintf(stderr, "tavrel: unknown option '%s'\n%s", line.unknown.c_str(), usageText());
    return 2;
}
