#pragma once
// The desktop services on a wlroots compositor (Sway, Hyprland, Wayfire, labwc, ...): the clicks through
// a virtual pointer of the program's own connection, at the compositor's pointer, so that they reach
// every window there, native Wayland programs included; everything else, F9's key map among it, the X11
// way (the windows are on XWayland). Each button event is queued on the connection and flushed at
// once, on the user-interface thread, in the order the click routines send them; the socket is written
// without waiting, so a busy compositor never holds up the timers (what it does not take at once goes
// when the socket can take it, still in order).
//
// When the compositor goes away (the connection hangs up or fails) the clicks go the X11 way from the
// next button event on, and so do the events it never got, once, in their order. A release follows its
// press: one whose press went to the compositor is not sent to X, which never saw that press.
#include "platform/linux/wayland/virtual_pointer.h"
#include "platform/linux/x11/clicks_elsewhere_desktop.h"

#include <QSocketNotifier>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::linuxqt {

class VirtualPointerDesktop : public ClicksElsewhereDesktop {
public:
    // The X11 desktop must outlive this one; the connection must offer the virtual-pointer manager.
    VirtualPointerDesktop(X11Desktop& x11, std::unique_ptr<WaylandConnection> connection);
    ~VirtualPointerDesktop() override;
    VirtualPointerDesktop(const VirtualPointerDesktop&) = delete;
    VirtualPointerDesktop& operator=(const VirtualPointerDesktop&) = delete;

    void button(toolkit::ButtonEvent event) override;

    // Whether the clicks still go through the compositor.
    bool throughCompositor() const { return pointer_.has_value(); }

private:
    enum class Route { None, Compositor, X11 };

    // After a write to the connection: what it took is the compositor's.
    void written(WaylandConnection::Sent sent);
    void incoming();
    void lost();
    void sendX11(toolkit::ButtonEvent event);
    Route& pressRoute(toolkit::MouseButton button);

    // A button event queued on the connection, not yet on its socket.
    struct Unwritten {
        toolkit::ButtonEvent event;
        ClickTimes::Event timed;
    };

    std::unique_ptr<WaylandConnection> connection_;
    std::optional<VirtualPointer> pointer_;
    std::vector<Unwritten> unwritten_;
    std::array<Route, 3> pressRoutes_{}; // where each button's last press went, until its release
    QSocketNotifier readable_;           // the compositor's messages, or its hanging up
    QSocketNotifier writable_;           // room on the socket again, while events wait
};

} // namespace tavrel::linuxqt
