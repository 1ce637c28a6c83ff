// The residual pass.
#include "coding/residual.h"

#include "display/pane.h"

namespace zoomqt {

void residualpane(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted, std::uint8_t out) {
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::uint8_t a = getpanepixel(g, x, y, actual);
      const std::uint8_t p = getpanepixel(g, x, y, predicted);
      const auto d = static_cast<std::uint8_t>(a - p);
      if (d != 0) {
        const std::uint16_t count = ++state.histogram[d];
        putpixel(g, histogramx(count), histogramy(d), HISTOGRAMCOLOUR);
        putpanepixel(g, x, y, static_cast<std::uint8_t>(p + d), actual);
      }
      putpanepixel(g, x, y, d, out);
    }
}

}  // namespace zoomqt
