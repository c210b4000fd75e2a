#pragma once
// One virtual pointer at a wlroots compositor: button events at the compositor's pointer, as a mouse
// plugged in would send them, each followed by the end of its frame. The requests are queued on the
// connection; its flush() sends them.
#include "platform/linux/wayland/wayland_connection.h"

namespace tavrel::linuxqt {

class VirtualPointer {
public:
    // A new pointer on the compositor's default seat, from the connection's virtual-pointer manager
    // (which must be there). The connection must outlive the pointer.
    explicit VirtualPointer(WaylandConnection& connection);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // A button (its Linux input event code: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE) going down or up.
    void button(unsigned evdevCode, bool pressed);
    // The pointer to (x, y) of a width x height frame spread over the compositor's whole layout.
    void moveTo(unsigned x, unsigned y, unsigned width, unsigned height);

private:
    wl_proxy* pointer_;
};

} // namespace tavrel::linuxqt
