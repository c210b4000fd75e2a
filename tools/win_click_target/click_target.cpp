// tavrel_win_click_target LOG X Y W H: a plain window at (X, Y), W x H pixels, that appends one line per
// mouse button message to LOG, as it arrives:
//     <message> <GetMessageTime in ms> <performance counter in microseconds>
// with message one of LDOWN LUP LDBL RDOWN RUP RDBL MDOWN MUP MDBL. It also logs KEYDOWN/KEYUP of F9, so
// a test sees when the key reached the system. The window class has no double-click style, so two quick
// presses arrive as two presses.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>

namespace {

struct LogFile {
    std::FILE* file = nullptr;
    LONGLONG frequency = 1;
};

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

const char* buttonName(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return "LDOWN";
    case WM_LBUTTONUP:
        return "LUP";
    case WM_LBUTTONDBLCLK:
        return "LDBL";
    case WM_RBUTTONDOWN:
        return "RDOWN";
    case WM_RBUTTONUP:
        return "RUP";
    case WM_RBUTTONDBLCLK:
        return "RDBL";
    case WM_MBUTTONDOWN:
        return "MDOWN";
    case WM_MBUTTONUP:
        return "MUP";
    case WM_MBUTTONDBLCLK:
        return "MDBL";
    default:
        return nullptr;
    }
}

void logLine(const LogFile& log, const char* what) {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    const long long micros =
        now.QuadPart / log.frequency * 1'000'000 + now.QuadPart % log.frequency * 1'000'000 / log.frequency;
    std::fprintf(log.file, "%s %ld %lld\n", what, static_cast<long>(::GetMessageTime()), micros);
    std::fflush(log.file);
}

LRESULT CALLBACK targetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = reinterpret_cast<LogFile*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (log != nullptr) {
        if (const char* name = buttonName(message)) {
            logLine(*log, name);
            return 0;
        }
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_F9) {
            logLine(*log, message == WM_KEYDOWN ? "KEYDOWN" : "KEYUP");
        }
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: tavrel_win_click_target LOG X Y W H\n");
        return 2;
    }
    std::unique_ptr<std::FILE, CloseFile> file(_wfopen(argv[1], L"a"));
    if (!file) {
        std::fprintf(stderr, "cannot open the log\n");
        return 1;
    }
    LogFile log{file.get()};
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    log.frequency = frequency.QuadPart;

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = targetProc;
    description.hInstance = instance;
    description.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    description.lpszClassName = L"TavrelClickTarget";
    ::RegisterClassExW(&description);
    HWND window = ::CreateWindowExW(0, description.lpszClassName, L"Click target", WS_OVERLAPPEDWINDOW,
                                    _wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), nullptr,
                                    nullptr, instance, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
    ::ShowWindow(window, SW_SHOW);
    logLine(log, "READY");
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
