// The one rule by which a 6-bit palette component (0..63) is shown as an
// 8-bit one (0..255): scaled and rounded to nearest, so 0 stays 0 and 63
// becomes 255.
#pragma once

#include <cstdint>

namespace zoomqt {

constexpr std::uint8_t expandcomponent(std::uint8_t component) {
  return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

}  // namespace zoomqt
