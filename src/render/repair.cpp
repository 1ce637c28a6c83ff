// The repair pass, column by column over the full 320 x 240 pane area.
#include "render/repair.h"

#include "display/pane.h"

namespace zoomqt {

// Fills go straight into the pane being scanned, with no copy: two adjacent black pixels block
// each other, so neither is filled and no fill changes a later pixel's test.
void repairframe(graphics& g) {
  for (std::int16_t x = 0; x < PANEWIDTH; ++x)
    for (std::int16_t y = 0; y < PANEHEIGHT; ++y) {
      if (getpanepixel(g, x, y, CURRENTPANE) != 0) continue;
      const std::uint8_t p = getpanepixel(g, x, y, PREDICTIONPANE);
      if (p == 0) continue;
      const auto x1 = static_cast<std::int16_t>(x - 1), x2 = static_cast<std::int16_t>(x + 1);
      const auto y1 = static_cast<std::int16_t>(y - 1), y2 = static_cast<std::int16_t>(y + 1);
      // At x = 0, x1 is -1, which reads 0 and so leaves the pixel black.
      if (getpanepixel(g, x1, y, CURRENTPANE) == 0 || getpanepixel(g, x2, y, CURRENTPANE) == 0 ||
          getpanepixel(g, x, y2, CURRENTPANE) == 0 || getpanepixel(g, x, y1, CURRENTPANE) == 0)
        continue;
      putpanepixel(g, x, y, p, CURRENTPANE);
    }
}

}  // namespace zoomqt
