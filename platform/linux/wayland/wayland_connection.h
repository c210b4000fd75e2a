#pragma once
// The program's own connection to the Wayland compositor named by WAYLAND_DISPLAY. The windows stay on
// X11 (XWayland); this connection carries only what the compositor offers for input. The compositor's
// globals are read once, when it connects, and its virtual-pointer manager is bound when it offers one.
// Nothing here waits on the compositor except open() and roundtrip(), each for a bounded time.
#include <cstdint>
#include <memory>

struct wl_display; // libwayland's types, declared here so that its headers reach only this wing's sources
struct wl_proxy;
struct wl_registry;

namespace tavrel::linuxqt {

class WaylandConnection {
public:
    // Takes the connected display over. Use open().
    explicit WaylandConnection(wl_display* display);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // Connects and reads the compositor's globals, waiting at most the given time for its answer; null
    // when there is no compositor, or it did not answer in time.
    static std::unique_ptr<WaylandConnection> open(int answerTimeoutMs);

    // The compositor's virtual-pointer manager, or null when it offers none.
    wl_proxy* virtualPointerManager() const { return manager_; }
    // The connection's socket, to watch for the compositor's messages and for its going away.
    int fd() const;
    // Whether the connection still works: false once the compositor closed it or an error ended it.
    bool alive() const;

    enum class Sent { All, Pending, Lost };
    // Writes what was queued onto the socket without waiting. Pending: the compositor takes nothing
    // now, and the rest goes with a later flush; Lost: the connection is gone, and so is the rest.
    Sent flush();
    // Reads and handles what the compositor sent, without waiting; false when the connection is gone.
    bool readIncoming();
    // Waits until the compositor has handled everything sent before, at most the given time; false when
    // it did not answer in time or the connection is gone.
    bool roundtrip(int timeoutMs);

private:
    static void offered(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t version);
    static void withdrawn(void* self, wl_registry* registry, std::uint32_t name);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_proxy* manager_ = nullptr;
};

} // namespace tavrel::linuxqt
