#include "platform/linux/wayland/virtual_pointer_protocol.h"

#include <wayland-client-protocol.h>

#include <iterator>

namespace tavrel::linuxqt::wlr {
namespace {

// libwayland reads the interface of each object argument from here, and of nothing else: a request
// without object arguments points at enough nulls for its arguments. The library's type asks for
// pointers to non-const; nothing writes here.
const wl_interface* noObjects[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* createArguments[] = {&wl_seat_interface, &virtualPointerInterface};

// In the order of their opcodes. A signature letter per argument: u unsigned, i signed, f fixed-point,
// o object, n new object; '?' lets the object that follows be null.
const wl_message pointerRequests[] = {
    {"motion", "uff", noObjects},   {"motion_absolute", "uuuuu", noObjects},
    {"button", "uuu", noObjects},   {"axis", "uuf", noObjects},
    {"frame", "", noObjects},       {"axis_source", "u", noObjects},
    {"axis_stop", "uu", noObjects}, {"axis_discrete", "uufi", noObjects},
    {"destroy", "", noObjects},
};

const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createArguments},
};

} // namespace

const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1",
                                              static_cast<int>(protocolVersion),
                                              static_cast<int>(std::size(pointerRequests)),
                                              pointerRequests,
                                              0,
                                              nullptr};

const wl_interface virtualPointerManagerInterface = {"zwlr_virtual_pointer_manager_v1",
                                                     static_cast<int>(protocolVersion),
                                                     static_cast<int>(std::size(managerRequests)),
                                                     managerRequests,
                                                     0,
                                                     nullptr};

} // namespace tavrel::linuxqt::wlr
