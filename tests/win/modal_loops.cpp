// tavrel_win_modal_loops: the timers keep their grid, and the key poll keeps seeing F9, while the system
// runs one of its own loops on the program's thread: a text box's context menu (a real right click), the
// system menu (Alt+Space), moving the window with the keyboard (the system menu's Move), a title-bar
// button held down, and a list's drop-down (a real click). The real main window is made and shown; a
// 100 ms timer of the test records each delivery and whether F9 was down; a second thread opens each
// loop with real input, taps F9 while it is open, and ends it. Prints the figures of each loop.
//
// Under a window manager the title bar is the manager's, so no real input can hold its buttons: that loop
// is started with the message the system itself sends for it, and ended with a real button release.
//
// With --emulated (the program's instructions emulated, as the 32-bit build is here) the ticks' lateness
// is the emulation's: the ticks must still go on while each loop is open and F9 be seen, but how late they
// come is not judged.
#include "app/program.h"
#include "platform/win32/win_control.h"
#include "platform/win32/win_event_loop.h"
#include "platform/win32/win_platform.h"
#include "tests/win/check.h"
#include "tests/win/send_input.h"
#include "tests/win/system_loop_state.h"
#include "toolkit/application.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavrel;
using toolkit::Instant;
using namespace tavrel::wintest;

constexpr auto tickPeriod = toolkit::milliseconds(100);
constexpr DWORD openForMs = 1500;

// A key tapped as a person taps it, held a moment.
constexpr DWORD tapMs = 30;

// --- one system loop -------------------------------------------------------------------------------

struct Loop {
    const char* name;
    // Why the loop may not open in the program here (the window manager does it instead), or null.
    const char* mayBeTheManagers;
    std::function<void()> open;
    std::function<bool()> isOpen;
    std::function<void()> close;
};

// What the second thread saw of one loop, in the program's clock.
struct Seen {
    bool opened = false;
    Instant openedAt{};
    Instant closingAt{};
    bool closed = false;
    int f9Taps = 0;
};

struct Tick {
    Instant at;
    bool f9Down;
};

struct Run {
    const Loop* loop;
    const toolkit::Clock* clock;
    std::atomic<bool>* f9Seen;
    Seen seen;
    std::atomic<bool> done{false};
};

bool waitFor(const std::function<bool()>& predicate, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
        if (predicate()) {
            return true;
        }
        ::Sleep(20);
    }
    return predicate();
}

DWORD WINAPI drive(void* param) {
    auto& run = *static_cast<Run*>(param);
    ::Sleep(200);
    run.loop->open();
    run.seen.opened = waitFor(run.loop->isOpen, 3000);
    run.seen.openedAt = run.clock->now();
    if (run.seen.opened) {
        ::Sleep(300);
        // F9 tapped briefly, as a person does, until a poll has seen it.
        run.f9Seen->store(false);
        for (int tap = 0; tap < 8 && !run.f9Seen->load(); ++tap) {
            ++run.seen.f9Taps;
            tapKey(VK_F9, 60);
            ::Sleep(150);
        }
        const DWORD used = static_cast<DWORD>((run.clock->now() - run.seen.openedAt).count() / 1000);
        ::Sleep(used < openForMs ? openForMs - used : 0);
    }
    run.seen.closingAt = run.clock->now();
    run.loop->close();
    run.seen.closed = waitFor([&] { return !run.loop->isOpen(); }, 3000);
    for (int retry = 0; retry < 3 && !run.seen.closed; ++retry) {
        tapKey(VK_ESCAPE, tapMs);
        run.seen.closed = waitFor([&] { return !run.loop->isOpen(); }, 1000);
    }
    run.done.store(true);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool emulated = argc > 1 && std::wstring_view(argv[1]) == L"--emulated";
    wintest::Checks t;
    win32::WinPlatform platform(::GetModuleHandleW(nullptr), L"C:\\nonexistent\\shutdown.exe");
    toolkit::Application app(platform);
    app::Program program(app);
    win32::WinEventLoop eventLoop(platform, app);
    program.start();
    // The program's own F9 poll would start a run and click; the test's timer polls F9 instead.
    program.frmMain().timer("tmrHotkey").setEnabled(false);
    eventLoop.runFor(toolkit::milliseconds(500));

    HWND main = reinterpret_cast<HWND>(program.frmMain().hWnd());
    const DWORD thread = ::GetCurrentThreadId();
    const auto native = [&](std::string_view name) {
        return dynamic_cast<win32::WinControl&>(*program.frmMain().find(name)->peer()).hwnd();
    };
    HWND text1 = native("Text1");
    HWND combo1 = native("Combo1");
    // The main window expanded, so the lists are on screen.
    program.frmMain().setHeight(7455);

    std::vector<Tick> ticks;
    Instant origin{};
    std::atomic<bool> f9Seen{false};
    const auto tickId = app.scheduler().add(tickPeriod, [&] {
        app.dispatch([&] {
            const bool down = (platform.desktop().GetAsyncKeyState(VK_F9) & 0x8000) != 0;
            ticks.push_back(Tick{platform.clock().now(), down});
            if (down) {
                f9Seen.store(true);
            }
        });
    });

    const auto menuShowsHere = [thread] { return menuShows(thread); };
    const std::vector<Loop> loops = {
        {"a text box's context menu (right click)", nullptr,
         [&] {
             const POINT at = centreOf(text1);
             sendMouse(0, at);
             clickAt(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
         },
         menuShowsHere, [] { tapKey(VK_ESCAPE, tapMs); }},
        {"the system menu (Alt+Space)", nullptr, [] { tapKey(VK_SPACE, tapMs, {VK_MENU}); }, menuShowsHere,
         [] { tapKey(VK_ESCAPE, tapMs); }},
        {"moving the window with the keyboard (the system menu's Move)",
         "wine hands moving a managed window to the window manager, so no loop runs in the program here",
         [main] { ::PostMessageW(main, WM_SYSCOMMAND, SC_MOVE, 0); },
         [thread] { return (guiInfo(thread).flags & GUI_INMOVESIZE) != 0; },
         [] { tapKey(VK_ESCAPE, tapMs); }},
        {"a title-bar button held down", nullptr,
         [main] {
             RECT box{};
             ::GetWindowRect(main, &box);
             sendMouse(0, POINT{box.right - 10, box.top + 10});
             ::PostMessageW(main, WM_NCLBUTTONDOWN, HTMINBUTTON, MAKELPARAM(box.right - 10, box.top + 10));
         },
         [thread, main] { return guiInfo(thread).hwndCapture == main; },
         [main] {
             // Released away from the button, so the window is not minimised.
             sendMouse(0, centreOf(main));
             sendMouse(MOUSEEVENTF_LEFTUP, centreOf(main));
         }},
        {"a list's drop-down (a click)", nullptr,
         [&] {
             const POINT at = centreOf(combo1);
             RECT box{};
             ::GetWindowRect(combo1, &box);
             const POINT closed{at.x, box.top + 8};
             sendMouse(0, closed);
             clickAt(closed, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
         },
         [thread] { return threadShows(thread, L"ComboLBox"); }, [] { tapKey(VK_ESCAPE, tapMs); }},
    };

    for (const Loop& loop : loops) {
        ::SetForegroundWindow(main);
        ::SetFocus(text1);
        eventLoop.runFor(toolkit::milliseconds(300));
        ticks.clear();
        origin = platform.clock().now();
        app.scheduler().setEnabled(tickId, false);
        app.scheduler().setEnabled(tickId, true);
        Run run;
        run.loop = &loop;
        run.clock = &platform.clock();
        run.f9Seen = &f9Seen;
        HANDLE driver = ::CreateThread(nullptr, 0, drive, &run, 0, nullptr);
        for (int slice = 0; slice < 120 && !run.done.load(); ++slice) {
            eventLoop.runFor(toolkit::milliseconds(50));
        }
        ::WaitForSingleObject(driver, 10000);
        ::CloseHandle(driver);
        eventLoop.runFor(toolkit::milliseconds(200));

        const Seen& seen = run.seen;
        const std::string name = loop.name;
        if (!seen.opened && loop.mayBeTheManagers != nullptr) {
            std::printf("SKIPPED %s: %s\n", loop.name, loop.mayBeTheManagers);
            continue;
        }
        t.check(seen.opened, name + ": the loop opened");
        if (!seen.opened) {
            continue;
        }
        t.check(seen.closed, name + ": the loop ended");
        // The ticks due while the loop was open, each compared with its grid point.
        int delivered = 0;
        long long worstMicros = 0;
        std::vector<long long> lateness;
        bool f9 = false;
        long long lastK = 0;
        int skipped = 0;
        for (const Tick& tick : ticks) {
            if (tick.at < seen.openedAt || tick.at > seen.closingAt) {
                continue;
            }
            const long long sinceOrigin = (tick.at - origin).count();
            const long long k = sinceOrigin / tickPeriod.count();
            const long long late = sinceOrigin - k * tickPeriod.count();
            if (lastK != 0 && k > lastK + 1) {
                skipped += static_cast<int>(k - lastK - 1);
            }
            lastK = k;
            ++delivered;
            worstMicros = std::max(worstMicros, late);
            lateness.push_back(late);
            f9 = f9 || tick.f9Down;
        }
        std::sort(lateness.begin(), lateness.end());
        const double median =
            lateness.empty() ? 0.0 : static_cast<double>(lateness[lateness.size() / 2]) / 1000.0;
        const long long openMicros = (seen.closingAt - seen.openedAt).count();
        const int due = static_cast<int>(openMicros / tickPeriod.count());
        std::printf("modal loop: %s: open %.0f ms, %d ticks of %d due, %d skipped, lateness after the grid "
                    "point median %.1f ms, worst %.1f ms, F9 %s after %d taps\n",
                    loop.name, static_cast<double>(openMicros) / 1000.0, delivered, due, skipped, median,
                    static_cast<double>(worstMicros) / 1000.0, f9 ? "seen" : "NOT seen", seen.f9Taps);
        std::fflush(stdout);
        // Generous, for a busy machine (the figures above are the measure): the timers go on, and on
        // their grid; a stalled loop delivers none.
        t.check(delivered * 4 >= due * 3, name + ": the ticks go on while it is open",
                std::to_string(delivered) + " of " + std::to_string(due));
        if (emulated) {
            std::printf("modal loop: %s: under emulation the lateness is the emulation's, not judged\n",
                        loop.name);
        } else {
            t.check(median < 10.0, name + ": the ticks keep their grid (median within 10 ms)",
                    std::to_string(median) + " ms");
        }
        t.check(f9, name + ": the key poll sees F9 while it is open");
    }
    app.scheduler().setEnabled(tickId, false);
    return t.finish("win modal loops");
}
