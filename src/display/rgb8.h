// Palette components as 8-bit values for pictures made outside the screen:
// the screen's 6-bit components (0..63) spread over 0..255, rounded, so that
// 0 stays 0 and 63 becomes 255.
#pragma once

#include <cstdint>

namespace zoomqt {

inline constexpr std::uint8_t expandcomponent(std::uint8_t c6) {
  return static_cast<std::uint8_t>((c6 * 255 + 31) / 63);
}

}  // namespace zoomqt
