// The residual pass straight over the framebuffer. It reads and writes the
// same screen points in the same order as residualpane, dots included, so a
// dot landing ahead of the pass in the actual or the predicted pane is read
// there later, and one landing behind it stays; only the pane calls' checks
// are gone (the frame areas lie inside the screen).
#include "coding/residual.h"
#include "display/pane.h"

namespace zoomqt {

void residualpanefast(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted,
                      std::uint8_t out) {
  std::uint8_t* const a = panerow(g, actual, 0);
  std::uint8_t* const p = panerow(g, predicted, 0);
  std::uint8_t* const o = panerow(g, out, 0);
  for (int x = 0; x < FRAMESIZE; ++x) {
    for (int y = 0; y < FRAMESIZE; ++y) {
      const int at = y * SCREENWIDTH + x;
      const std::uint8_t pv = p[at];
      const auto d = static_cast<std::uint8_t>(a[at] - pv);
      if (d != 0) {
        const std::int16_t dotx = histogramx(++state.histogram[d]);
        if (dotx >= 0) g.pixels[histogramy(d) * SCREENWIDTH + dotx] = HISTOGRAMCOLOUR;
        a[at] = static_cast<std::uint8_t>(pv + d);
      }
      o[at] = d;
    }
    drawprogress(g, progresspoint::residualcolumn);
  }
}

}  // namespace zoomqt
