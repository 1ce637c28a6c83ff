// The repair a row at a time, straight over the framebuffer.
//
// The order of the pixels does not change the outcome of the repair: it
// writes only non-zero values, and a pixel it fills had four non-zero
// neighbours, none of which can be a candidate afterwards; nor can a later
// candidate see the filled pixel, since it would be one of those
// neighbours. So each row is decided from the pane as it stands and written
// back whole. Points outside the pane area read 0: the outer rows and
// columns are never filled.
#include <algorithm>
#include <array>

#include "display/pane.h"
#include "render/repair.h"

namespace zoomqt {

void repairframefast(graphics& g) {
  const graphics& screen = g;
  std::array<std::uint8_t, PANEWIDTH> repaired;
  for (int y = 1; y < PANEHEIGHT - 1; ++y) {
    const std::uint8_t* up = panerow(screen, CURRENTPANE, y - 1);
    const std::uint8_t* row = panerow(screen, CURRENTPANE, y);
    const std::uint8_t* down = panerow(screen, CURRENTPANE, y + 1);
    const std::uint8_t* prediction = panerow(screen, PREDICTIONPANE, y);
    repaired[0] = row[0];
    repaired[PANEWIDTH - 1] = row[PANEWIDTH - 1];
    for (int x = 1; x < PANEWIDTH - 1; ++x) {
      const bool fill = (row[x] == 0) & (prediction[x] != 0) & (row[x - 1] != 0) & (row[x + 1] != 0) &
                        (down[x] != 0) & (up[x] != 0);
      repaired[x] = fill ? prediction[x] : row[x];
    }
    std::copy(repaired.begin(), repaired.end(), panerow(g, CURRENTPANE, y));
  }
}

}  // namespace zoomqt
