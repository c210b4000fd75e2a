// tavrel_win_standin: what the tests start in place of the system's shutdown.exe. It only writes its own
// command line and the show command it was started with to the marker file named by the environment
// variable TAVREL_STANDIN_MARKER, and ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain() {
    wchar_t marker[MAX_PATH]{};
    if (::GetEnvironmentVariableW(L"TAVREL_STANDIN_MARKER", marker, MAX_PATH) == 0) {
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    std::FILE* file = _wfopen(marker, L"a");
    if (file == nullptr) {
        return 1;
    }
    std::fwprintf(file, L"%ls|show=%d\n", ::GetCommandLineW(),
                  (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? static_cast<int>(startup.wShowWindow) : -1);
    std::fclose(file);
    return 0;
}
