#include "platform/linux/wayland/virtual_pointer.h"

#include "platform/linux/wayland/virtual_pointer_protocol.h"

#include <wayland-client.h>

#include <chrono>

namespace tavrel::linuxqt {
namespace {

// The events' time in milliseconds on the monotonic clock, wrapping as the protocol's 32 bits do.
std::uint32_t nowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace

VirtualPointer::VirtualPointer(WaylandConnection& connection)
    : pointer_(wl_proxy_marshal_flags(connection.virtualPointerManager(), wlr::createVirtualPointer,
                                      &wlr::virtualPointerInterface,
                                      wl_proxy_get_version(connection.virtualPointerManager()), 0,
                                      nullptr /* the default seat */, nullptr /* the new pointer */)) {}

VirtualPointer::~VirtualPointer() {
    wl_proxy_marshal_flags(pointer_, wlr::pointerDestroy, nullptr, wl_proxy_get_version(pointer_),
                           WL_MARSHAL_FLAG_DESTROY);
}

void VirtualPointer::button(unsigned evdevCode, bool pressed) {
    const std::uint32_t version = wl_proxy_get_version(pointer_);
    wl_proxy_marshal_flags(pointer_, wlr::pointerButton, nullptr, version, 0, nowMs(), evdevCode,
                           pressed ? 1U : 0U);
    wl_proxy_marshal_flags(pointer_, wlr::pointerFrame, nullptr, version, 0);
}

void VirtualPointer::moveTo(unsigned x, unsigned y, unsigned width, unsigned height) {
    const std::uint32_t version = wl_proxy_get_version(pointer_);
    wl_proxy_marshal_flags(pointer_, wlr::pointerMotionAbsolute, nullptr, version, 0, nowMs(), x, y, width,
                           height);
    wl_proxy_marshal_flags(pointer_, wlr::pointerFrame, nullptr, version, 0);
}

} // namespace tavrel::linuxqt
