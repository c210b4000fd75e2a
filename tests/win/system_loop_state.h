#pragma once
// What a test sees of the system's own loops on the program's thread: a menu open (a context menu, the
// system menu), a list's drop-down.
#include "platform/win32/windows_api.h"

#include <string>

namespace tavrel::wintest {

inline GUITHREADINFO guiInfo(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(thread, &info);
    return info;
}

struct ClassSearch {
    const wchar_t* className;
    bool found;
};

inline BOOL CALLBACK findVisibleOfClass(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ClassSearch*>(param);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::IsWindowVisible(window) && std::wstring(name) == search->className) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// A visible window of the class on the thread (a menu, a drop-down list).
inline bool threadShows(DWORD thread, const wchar_t* className) {
    ClassSearch search{className, false};
    ::EnumThreadWindows(thread, &findVisibleOfClass, reinterpret_cast<LPARAM>(&search));
    // Menus and drop-downs may belong to the desktop's own thread; look there too.
    if (!search.found) {
        HWND window = ::FindWindowW(className, nullptr);
        search.found = window != nullptr && ::IsWindowVisible(window);
    }
    return search.found;
}

// A menu counts as open while the thread is in menu mode (after the pop-up closes, Alt+Space leaves the
// window's menu selected until a second Esc), or while a menu pop-up shows.
inline bool menuShows(DWORD thread) {
    return (guiInfo(thread).flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0 ||
           threadShows(thread, L"#32768");
}

} // namespace tavrel::wintest
