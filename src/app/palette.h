// The 255-colour palette: three sine waves, one per channel.
//
//   component(k, F) = floor(|sin(D(E(E(E(k * F) * pi) / 255)))| * 63)
//
// with F = 4.4 (red), 7.8 (green), 11.3 (blue) as single-precision values,
// pi = 3.1415926535 as written, and the product with 63 cut, never rounded.
// Every component lies in 0..62.
#pragma once

#include <array>
#include <cstdint>

#include "display/graphics.h"

namespace zoomqt {

inline constexpr float REDFREQUENCY = 4.4f;
inline constexpr float GREENFREQUENCY = 7.8f;
inline constexpr float BLUEFREQUENCY = 11.3f;

std::uint8_t palettecomponent(int k, float frequency);
rgb palettecolour(int k);

// The whole palette as set-up leaves it: entry 0 black, 1..255 palettecolour.
std::array<rgb, 256> systempalette();

}  // namespace zoomqt
