#include "platform/linux/wayland/wayland_connection.h"

#include "platform/linux/wayland/virtual_pointer_protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tavrel::linuxqt {

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {}

WaylandConnection::~WaylandConnection() {
    if (manager_ != nullptr) {
        wl_proxy_destroy(manager_); // version 1 of the manager has no destructor request
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(int answerTimeoutMs) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    auto connection = std::make_unique<WaylandConnection>(display);
    static const wl_registry_listener listener{&WaylandConnection::offered, &WaylandConnection::withdrawn};
    connection->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(connection->registry_, &listener, connection.get());
    // The globals come before the answer to this round trip.
    if (!connection->roundtrip(answerTimeoutMs)) {
        return nullptr;
    }
    return connection;
}

void WaylandConnection::offered(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                                std::uint32_t /*version*/) {
    auto& connection = *static_cast<WaylandConnection*>(self);
    if (connection.manager_ == nullptr &&
        std::strcmp(interface, wlr::virtualPointerManagerInterface.name) == 0) {
        // Every version has what the program needs; version 1 is the one described here.
        connection.manager_ = static_cast<wl_proxy*>(
            wl_registry_bind(registry, name, &wlr::virtualPointerManagerInterface, wlr::protocolVersion));
    }
}

void WaylandConnection::withdrawn(void* /*self*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {
    // Outputs and seats come and go; the virtual-pointer manager stays for the compositor's life.
}

int WaylandConnection::fd() const {
    return wl_display_get_fd(display_);
}

bool WaylandConnection::alive() const {
    return wl_display_get_error(display_) == 0;
}

WaylandConnection::Sent WaylandConnection::flush() {
    if (!alive()) {
        return Sent::Lost;
    }
    if (wl_display_flush(display_) >= 0) {
        return Sent::All;
    }
    return errno == EAGAIN && alive() ? Sent::Pending : Sent::Lost;
}

bool WaylandConnection::readIncoming() {
    // What was read but not yet handled first: the library reads only once that queue is empty.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
    }
    // Never waits: the socket is read without blocking (nothing there is not an error).
    if (wl_display_read_events(display_) < 0) {
        return false;
    }
    return wl_display_dispatch_pending(display_) >= 0;
}

bool WaylandConnection::roundtrip(int timeoutMs) {
    bool answered = false;
    static const wl_callback_listener listener{
        [](void* done, wl_callback* /*callback*/, std::uint32_t /*serial*/) {
            *static_cast<bool*>(done) = true;
        }};
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &listener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answered) {
        const Sent sent = flush();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (sent == Sent::Lost || left.count() <= 0) {
            break;
        }
        pollfd watched{fd(), static_cast<short>(POLLIN | (sent == Sent::Pending ? POLLOUT : 0)), 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || !readIncoming()) {
            break;
        }
    }
    wl_callback_destroy(callback);
    return answered;
}

} // namespace tavrel::linuxqt
