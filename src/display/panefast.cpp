// Pane copy and enlargement a row at a time. Two different panes never
// overlap, so the order in which pixels are moved changes nothing. A pane
// given as both source and destination is left to the literal form.
#include <cstring>
#include <utility>

#include "display/pane.h"

namespace zoomqt {

void copypanefast(graphics& g, std::uint8_t src, std::uint8_t dst) {
  if (src == dst) return copypane(g, src, dst);
  for (int y = 0; y < FRAMESIZE; ++y) std::memcpy(panerow(g, dst, y), panerow(std::as_const(g), src, y), FRAMESIZE);
}

void zoompanefast(graphics& g, std::uint8_t src, std::uint8_t dst) {
  if (src == dst) return zoompane(g, src, dst);
  for (int v = 0; v < FRAMESIZE / 2; ++v) {
    const std::uint8_t* from = panerow(std::as_const(g), src, v + FRAMESIZE / 4) + FRAMESIZE / 4;
    std::uint8_t* upper = panerow(g, dst, 2 * v);
    for (int u = 0; u < FRAMESIZE / 2; ++u) upper[2 * u] = upper[2 * u + 1] = from[u];
    std::memcpy(panerow(g, dst, 2 * v + 1), upper, FRAMESIZE);
  }
}

}  // namespace zoomqt
