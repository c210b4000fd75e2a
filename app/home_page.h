#pragma once
// The maker's home page, opened by the "more free software" link.
#include <string_view>

namespace tavrel::app {

inline constexpr std::string_view homePageAddress = "https://ombrin.example/software/";

} // namespace tavrel::app
