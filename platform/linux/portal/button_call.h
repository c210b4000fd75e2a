#pragma once
// The remote-desktop portal's button call as libdbus builds it, and what its answer says. The button
// events go out through libdbus rather than QtDBus because libdbus writes a message on the calling thread
// (PortalButtonSender).
#include "toolkit/desktop.h"

#include <memory>
#include <string>

struct DBusMessage; // libdbus's, declared here so that its header reaches only this wing's sources

namespace tavrel::linuxqt::portal {

struct MessageUnref {
    void operator()(DBusMessage* message) const;
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// NotifyPointerButton for the session, the pointer where it is; null when libdbus has no memory for it.
// A portal that has gone is not started again for a session it cannot know.
Message notifyPointerButton(const std::string& session, toolkit::ButtonEvent button);

// Whether the answer is the bus's own for a call that never reached a portal: the portal was gone before
// the call reached it, or left without taking it from its queue. A portal that took a call answers it,
// with an error or not.
bool neverReachedAPortal(DBusMessage& answer);

} // namespace tavrel::linuxqt::portal
