// The screen's 8 x 8 text font, drawn for this system: one glyph per ASCII
// code 0..127, eight rows from the top, the leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstdint>

namespace zoomqt {

using glyph8x8 = std::array<std::uint8_t, 8>;

extern const std::array<glyph8x8, 128> font8x8;

}  // namespace zoomqt
