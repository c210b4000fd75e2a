#pragma once
// A piece of a test's work on a thread of its own while the program's thread turns its loop (or sits in
// one of the system's loops): the hands of a person, who press and wait while the program runs. Joined
// when it goes. (The mingw-w64 runtime these tests are built with has no std::thread.)
#include "platform/win32/win_handles.h"

#include "platform/win32/windows_api.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <utility>

namespace tavrel::wintest {

class SideThread {
public:
    explicit SideThread(std::function<void()> work) : work_(std::move(work)) {
        thread_.reset(::CreateThread(nullptr, 0, &SideThread::run, this, 0, nullptr));
        if (!thread_) {
            throw std::runtime_error("cannot start a test thread");
        }
    }
    ~SideThread() { ::WaitForSingleObject(thread_.get(), INFINITE); }
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    bool finished() const { return finished_.load(); }

private:
    static DWORD WINAPI run(void* self) {
        auto& side = *static_cast<SideThread*>(self);
        side.work_();
        side.finished_.store(true);
        return 0;
    }

    std::function<void()> work_;
    std::atomic<bool> finished_{false};
    win32::UniqueHandle thread_;
};

} // namespace tavrel::wintest
