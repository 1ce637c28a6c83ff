// Palette components under the extended-format model.
#include "app/palette.h"

#include <cmath>

#include "render/numeric.h"

namespace zoomqt {

std::uint8_t palettecomponent(int k, float frequency) {
  constexpr double pi = 3.1415926535;  // these eleven digits, not the full constant
  constexpr float divisor = 255.0f, scale = 63.0f;
  // Starting from extended carries the products and the quotient in that format; the result
  // becomes a double only for the sine.
  const double angle = todouble(extended(static_cast<double>(k)) * static_cast<double>(frequency) * pi /
                                static_cast<double>(divisor));
  // The cast drops the fraction: for k = 255 in red the sine is about 0.951, times 63 about 59.92,
  // stored as 59.
  return static_cast<std::uint8_t>(std::fabs(std::sin(angle)) * static_cast<double>(scale));
}

rgb palettecolour(int k) {
  return {palettecomponent(k, REDFREQUENCY), palettecomponent(k, GREENFREQUENCY), palettecomponent(k, BLUEFREQUENCY)};
}

std::array<rgb, 256> systempalette() {
  std::array<rgb, 256> p{};
  for (int k = 1; k < 256; ++k) p[k] = palettecolour(k);
  return p;
}

}  // namespace zoomqt
