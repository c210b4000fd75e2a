// tavrel_win_probe: the test side's eyes and hands on a running Tavrel, through Win32 calls only.
//   probe wait MS        waits until the main window shows (at most MS ms); prints its dump
//   probe dump           both windows and every native control, as one JSON object
//   probe tab N          presses Tab N times in the main window; prints the focused control after each
//   probe state          only whether the main window is minimised and the indicator shows
//   probe close          asks the main window to close, as its close box would
//   probe dpi            the DPI the system gives this process, the screen's, and the main window's with
//                        its DPI awareness (0 unaware, 1 system, 2 per monitor)
//   probe names          what assistive technology reads for each control that takes input: the name,
//                        description and value Active Accessibility gives it, and the static text right
//                        before it in z-order
// Native controls are named by their ID: 1000 plus the row's place in the main window's form data.
#include "ui/forms.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                             0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                          nullptr, nullptr);
    return text;
}

std::string json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// WM_GETTEXT, not GetWindowText: across processes only the message reads what an edit control holds.
std::string textOf(HWND window) {
    wchar_t buffer[512]{};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000,
                          &copied);
    return narrow(buffer);
}

std::string classOf(HWND window) {
    wchar_t buffer[128]{};
    ::GetClassNameW(window, buffer, 128);
    return narrow(buffer);
}

std::string rectJson(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

std::string nameOf(HWND control) {
    const int index = ::GetDlgCtrlID(control) - 1000;
    const auto& rows = tavrel::ui::mainFormSpec().controls;
    if (index < 0 || index >= static_cast<int>(rows.size())) {
        return {};
    }
    return std::string(rows[static_cast<std::size_t>(index)].name);
}

HWND findForm(const wchar_t* caption) {
    return ::FindWindowW(L"TavrelForm", caption);
}

std::string windowJson(HWND window) {
    RECT outer{};
    RECT client{};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    return "{\"caption\":" + json(textOf(window)) +
           ",\"style\":" + std::to_string(::GetWindowLongW(window, GWL_STYLE)) +
           ",\"exstyle\":" + std::to_string(::GetWindowLongW(window, GWL_EXSTYLE)) +
           ",\"window\":" + rectJson(outer) + ",\"client\":[" + std::to_string(client.right) + "," +
           std::to_string(client.bottom) + "],\"origin\":[" + std::to_string(origin.x) + "," +
           std::to_string(origin.y) + "],\"visible\":" + (::IsWindowVisible(window) ? "true" : "false") +
           ",\"iconic\":" + (::IsIconic(window) ? "true" : "false") +
           ",\"menu\":" + (::GetMenu(window) != nullptr ? "true" : "false") +
           ",\"icon\":" + (::SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0 ? "true" : "false") +
           ",\"smallIcon\":" + (::SendMessageW(window, WM_GETICON, ICON_SMALL, 0) != 0 ? "true" : "false") +
           "}";
}

BOOL CALLBACK collect(HWND child, LPARAM into) {
    reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
    return TRUE;
}

HWND focusIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

int dump() {
    HWND main = findForm(L"Tavrel");
    if (main == nullptr) {
        std::printf("{\"error\":\"no main window\"}\n");
        return 1;
    }
    std::vector<HWND> children;
    ::EnumChildWindows(main, collect, reinterpret_cast<LPARAM>(&children));
    std::string out = "{\"main\":" + windowJson(main);
    if (HWND indicator = findForm(L"working")) {
        out += ",\"indicator\":" + windowJson(indicator);
    }
    out += ",\"focus\":" + json(nameOf(focusIn(main))) + ",\"controls\":[";
    bool first = true;
    for (HWND child : children) {
        const std::string name = nameOf(child);
        if (name.empty()) {
            continue; // a frame's group box, or a part of a control
        }
        RECT box{};
        ::GetWindowRect(child, &box);
        out += std::string(first ? "" : ",") + "{\"name\":" + json(name) +
               ",\"class\":" + json(classOf(child)) + ",\"text\":" + json(textOf(child)) +
               ",\"rect\":" + rectJson(box) +
               ",\"visible\":" + (::IsWindowVisible(child) ? "true" : "false") +
               ",\"enabled\":" + (::IsWindowEnabled(child) ? "true" : "false") +
               ",\"style\":" + std::to_string(::GetWindowLongW(child, GWL_STYLE)) +
               ",\"selected\":" + std::to_string(::SendMessageW(child, CB_GETCURSEL, 0, 0)) +
               ",\"checked\":" + std::to_string(::SendMessageW(child, BM_GETCHECK, 0, 0)) + "}";
        first = false;
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

int waitForMain(int milliseconds) {
    for (int waited = 0; waited <= milliseconds; waited += 50) {
        HWND main = findForm(L"Tavrel");
        if (main != nullptr && ::IsWindowVisible(main)) {
            return dump();
        }
        ::Sleep(50);
    }
    std::printf("{\"error\":\"the main window did not show\"}\n");
    return 1;
}

int tab(int times) {
    HWND main = findForm(L"Tavrel");
    if (main == nullptr) {
        return 1;
    }
    std::string out = "[";
    for (int i = 0; i < times; ++i) {
        HWND before = focusIn(main);
        ::PostMessageW(before != nullptr ? before : main, WM_KEYDOWN, VK_TAB, 1);
        ::PostMessageW(before != nullptr ? before : main, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001U));
        HWND after = before;
        for (int waited = 0; waited < 2000 && after == before; waited += 10) {
            ::Sleep(10);
            after = focusIn(main);
        }
        out += std::string(i == 0 ? "" : ",") + json(nameOf(after));
    }
    std::printf("%s]\n", out.c_str());
    return 0;
}

// A text Active Accessibility gives for a control (its name, description or value), as a screen reader
// asks for it; null when it gives none. (The interface's ID by __uuidof: on x86-64 the oleacc import
// library's IID_IAccessible is a jump into the DLL, not the GUID, and asking for it gets nothing.)
std::string accessibleText(HWND control, HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*)) {
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&accessible))) ||
        accessible == nullptr) {
        return "null";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT result = (accessible->*read)(self, &name);
    accessible->Release();
    std::string out = result == S_OK && name != nullptr ? json(narrow(name)) : "null";
    ::SysFreeString(name);
    return out;
}

// The static text right before the control in z-order, where Active Accessibility looks for its label.
std::string labelBefore(HWND control) {
    HWND before = ::GetWindow(control, GW_HWNDPREV);
    wchar_t kind[32]{};
    const bool isStatic =
        before != nullptr && ::GetClassNameW(before, kind, 32) > 0 && ::_wcsicmp(kind, L"Static") == 0;
    return isStatic ? json(textOf(before)) : "null";
}

int names() {
    HWND main = findForm(L"Tavrel");
    if (main == nullptr) {
        std::printf("{\"error\":\"no main window\"}\n");
        return 1;
    }
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<HWND> children;
    ::EnumChildWindows(main, collect, reinterpret_cast<LPARAM>(&children));
    std::string out = "{";
    for (HWND child : children) {
        const std::string name = nameOf(child);
        wchar_t kind[32]{};
        ::GetClassNameW(child, kind, 32);
        const bool takesInput = ::_wcsicmp(kind, L"Edit") == 0 || ::_wcsicmp(kind, L"ComboBox") == 0 ||
                                ::_wcsicmp(kind, L"Button") == 0;
        if (name.empty() || !takesInput) {
            continue;
        }
        out += std::string(out.size() > 1 ? "," : "") + json(name) +
               ":{\"msaa\":" + accessibleText(child, &IAccessible::get_accName) +
               ",\"description\":" + accessibleText(child, &IAccessible::get_accDescription) +
               ",\"value\":" + accessibleText(child, &IAccessible::get_accValue) +
               ",\"labelBefore\":" + labelBefore(child) + "}";
    }
    std::printf("%s}\n", out.c_str());
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return 0;
}

// The DPI as this process, the screen and the main window have it; user32's newer calls are looked up,
// so the probe runs where they are missing too (-1 then).
int dpi() {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    const auto lookUp = [user32](const char* name) {
        return user32 == nullptr ? nullptr : reinterpret_cast<void*>(::GetProcAddress(user32, name));
    };
    using DpiForSystem = UINT(WINAPI*)();
    using DpiForWindow = UINT(WINAPI*)(HWND);
    using WindowContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using Awareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto forSystem = reinterpret_cast<DpiForSystem>(lookUp("GetDpiForSystem"));
    const auto forWindow = reinterpret_cast<DpiForWindow>(lookUp("GetDpiForWindow"));
    const auto windowContext = reinterpret_cast<WindowContext>(lookUp("GetWindowDpiAwarenessContext"));
    const auto awareness = reinterpret_cast<Awareness>(lookUp("GetAwarenessFromDpiAwarenessContext"));
    HDC screen = ::GetDC(nullptr);
    const int screenDpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    HWND main = findForm(L"Tavrel");
    const int windowDpi = main != nullptr && forWindow != nullptr ? static_cast<int>(forWindow(main)) : -1;
    const int windowAwareness = main != nullptr && windowContext != nullptr && awareness != nullptr
                                    ? static_cast<int>(awareness(windowContext(main)))
                                    : -1;
    std::printf("{\"system\":%d,\"screen\":%d,\"window\":%d,\"awareness\":%d}\n",
                forSystem != nullptr ? static_cast<int>(forSystem()) : -1, screenDpi, windowDpi,
                windowAwareness);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"dump") {
        return dump();
    }
    if (command == L"wait" && argc > 2) {
        return waitForMain(_wtoi(argv[2]));
    }
    if (command == L"tab" && argc > 2) {
        return tab(_wtoi(argv[2]));
    }
    if (command == L"state") {
        // Only the windows' own state: no message reaches the program, which may be busy clicking.
        HWND main = findForm(L"Tavrel");
        HWND indicator = findForm(L"working");
        std::printf("{\"main\":{\"iconic\":%s},\"indicator\":{\"visible\":%s}}\n",
                    main != nullptr && ::IsIconic(main) ? "true" : "false",
                    indicator != nullptr && ::IsWindowVisible(indicator) ? "true" : "false");
        return main != nullptr ? 0 : 1;
    }
    if (command == L"close") {
        HWND main = findForm(L"Tavrel");
        return main != nullptr && ::PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == L"names") {
        return names();
    }
    if (command == L"dpi") {
        return dpi();
    }
    std::fprintf(stderr, "usage: tavrel_win_probe wait MS | dump | tab N | state | close | dpi | names\n");
    return 2;
}
