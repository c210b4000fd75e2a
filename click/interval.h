#pragma once
// The click settings' arithmetic: the speed presets and the interval formula.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrel::click {

struct Preset {
    std::string_view name;
    std::string_view minutes; // written to Text1
    std::string_view seconds; // written to Text2
    std::string_view tenths;  // written to Text3
};

// In the order they are compared.
constexpr std::array<Preset, 5> presets{{
    {"Very Slow", "1", "00", "00"},
    {"Slow", "00", "10", "00"},
    {"Normal", "00", "1", "00"},
    {"Fast", "00", "00", "5"},
    {"Very Fast", "00", "00", "1"},
}};

// The interval in ticks (tenths of a second) from the minutes, seconds and tenths boxes:
// (m * 10) * 60 + s * 10, then + t, in double arithmetic, rounded half to even. No value when a box does
// not read, the arithmetic overflows, or the result does not fit 32 bits.
std::optional<std::int32_t> intervalTicksFrom(std::string_view minutes, std::string_view seconds,
                                              std::string_view tenths);

} // namespace tavrel::click
