#pragma once
// The countdown's arithmetic and its status line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::shutdown {

// The countdown's length in minutes: minutes + hours * 60, in double arithmetic, rounded half to even.
// No value when a box does not read, the arithmetic overflows, or the result does not fit 32 bits.
std::optional<std::int32_t> countdownTotal(std::string_view hours, std::string_view minutes);

// "The computer will <action in lower case> after <h> hour(s) and <mm> minute(s)"; h and mm carry the
// sign of remaining, mm has a leading zero from 0 to 9.
std::string statusText(std::string_view action, std::int32_t remaining);

} // namespace tavrel::shutdown
