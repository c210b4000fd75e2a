// tavrel_win_tick_timing [PERIOD_MS] [TICKS] [--emulated]: how closely the Windows loop keeps a timer's
// grid. One scheduler timer of the period runs for the given number of ticks; each delivery is compared
// with its grid point (enable time + k periods). Prints the figures; fails only when the loop loses ticks
// or drifts grossly (the figures are reported, the thresholds are generous). With --emulated (the
// program's instructions emulated, as the 32-bit build is here) the lateness is the emulation's: every
// tick must still come, none before its grid point, but how late is not judged.
#include "platform/win32/win_desktop.h"
#include "platform/win32/win_event_loop.h"
#include "platform/win32/win_platform.h"
#include "toolkit/application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string_view>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    using namespace tavrel;
    std::vector<std::wstring_view> numbers;
    bool emulated = false;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring_view(argv[i]) == L"--emulated") {
            emulated = true;
        } else {
            numbers.emplace_back(argv[i]);
        }
    }
    const long long periodMs = numbers.size() > 0 ? _wtoi(numbers[0].data()) : 100;
    const int ticks = numbers.size() > 1 ? _wtoi(numbers[1].data()) : 50;
    win32::WinPlatform platform(::GetModuleHandleW(nullptr), L"C:\\nonexistent\\shutdown.exe");
    toolkit::Application app(platform);
    std::vector<long long> lateness; // microseconds after the grid point
    toolkit::Instant origin{};
    const auto id = app.scheduler().add(toolkit::milliseconds(periodMs), [&] {
        app.dispatch([&] {
            const toolkit::Instant now = platform.clock().now();
            const auto k = static_cast<long long>(lateness.size()) + 1;
            lateness.push_back((now - origin).count() - k * periodMs * 1000);
            if (static_cast<int>(lateness.size()) == ticks) {
                app.End();
            }
        });
    });
    win32::WinEventLoop loop(platform, app);
    origin = platform.clock().now();
    app.scheduler().setEnabled(id, true);
    loop.runFor(toolkit::milliseconds(periodMs * (ticks + 20)));

    std::vector<long long> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (long long late : lateness) {
        mean += static_cast<double>(late);
    }
    mean = lateness.empty() ? 0 : mean / static_cast<double>(lateness.size());
    const long long median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const long long p95 = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100];
    const long long worst = sorted.empty() ? 0 : sorted.back();
    std::printf("tick timing: period %lld ms, %zu of %d ticks, high-resolution timer %s\n", periodMs,
                lateness.size(), ticks, loop.highResolution() ? "yes" : "no (1 ms system resolution)");
    std::printf(
        "tick timing: lateness after the grid point: mean %.3f ms, median %.3f ms, p95 %.3f ms, worst "
        "%.3f ms\n",
        mean / 1000.0, static_cast<double>(median) / 1000.0, static_cast<double>(p95) / 1000.0,
        static_cast<double>(worst) / 1000.0);
    // Generous: every tick delivered, none early, the median within 5 ms of its grid point (under
    // emulation the count and the order only).
    if (emulated) {
        std::printf("tick timing: under emulation: the lateness above is the emulation's, not judged\n");
    }
    const bool ok = static_cast<int>(lateness.size()) == ticks && !sorted.empty() && sorted.front() >= 0 &&
                    (emulated || median < 5000);
    std::printf("%s\n", ok ? "tick timing: ok" : "tick timing: FAILED");
    return ok ? 0 : 1;
}
