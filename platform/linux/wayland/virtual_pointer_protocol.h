#pragma once
// The wlroots virtual-pointer protocol (wlr-virtual-pointer-unstable-v1), version 1, as libwayland
// wants a protocol described: its two interfaces with their requests' names and argument signatures.
// Written here from the protocol's published definition; neither interface has events.
#include <wayland-util.h>

#include <cstdint>

namespace tavrel::linuxqt::wlr {

// zwlr_virtual_pointer_manager_v1: makes virtual pointers.
extern const wl_interface virtualPointerManagerInterface;
// zwlr_virtual_pointer_v1: one emulated pointer device, its requests the mirror of wl_pointer's events.
extern const wl_interface virtualPointerInterface;

constexpr std::uint32_t protocolVersion = 1;

// The manager's requests, by their opcodes.
constexpr std::uint32_t createVirtualPointer = 0; // (seat: wl_seat or null, id: new zwlr_virtual_pointer_v1)

// The virtual pointer's requests, by their opcodes.
constexpr std::uint32_t pointerMotion = 0;         // (time, dx: fixed, dy: fixed)
constexpr std::uint32_t pointerMotionAbsolute = 1; // (time, x, y, x extent, y extent)
constexpr std::uint32_t pointerButton = 2;         // (time, button: evdev code, state: 1 pressed, 0 released)
constexpr std::uint32_t pointerFrame = 4;          // the end of a set of events that belong together
constexpr std::uint32_t pointerDestroy = 8;        // destructor

} // namespace tavrel::linuxqt::wlr
