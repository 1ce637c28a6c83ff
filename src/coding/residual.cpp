// The residual pass.
#include "coding/residual.h"

#include "display/pane.h"

namespace zoomqt {

void countresidual(residualstate& state, graphics& g, std::uint8_t d) {
  const std::uint16_t count = ++state.histogram[d];
  putpixel(g, histogramx(count), histogramy(d), HISTOGRAMCOLOUR);
}

void residualpane(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted, std::uint8_t out) {
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::uint8_t a = getpanepixel(g, x, y, actual);
      const std::uint8_t p = getpanepixel(g, x, y, predicted);
      const auto d = static_cast<std::uint8_t>(a - p);
      if (d != 0) {
        countresidual(state, g, d);
        putpanepixel(g, x, y, static_cast<std::uint8_t>(p + d), actual);
      }
      putpanepixel(g, x, y, d, out);
    }
    drawprogress(g, progresspoint::residualcolumn);
  }
}

void restorepane(residualstate& state, graphics& g, std::uint8_t residual, std::uint8_t predicted, std::uint8_t actual) {
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::uint8_t p = getpanepixel(g, x, y, predicted);
      const std::uint8_t d = getpanepixel(g, x, y, residual);
      // The coder read its pixel before drawing the dot and wrote it back
      // after, so the pixel is written after the dot here too.
      if (d != 0) countresidual(state, g, d);
      putpanepixel(g, x, y, static_cast<std::uint8_t>(p + d), actual);
    }
}

}  // namespace zoomqt
