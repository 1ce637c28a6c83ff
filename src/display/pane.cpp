// Pane copy and twofold enlargement, column by column as the system scans,
// and the read-out of a pane's frame, which only reads and so may go row by
// row, the order in which the frame is kept.
#include "display/pane.h"

namespace zoomqt {

framepixels getpaneframe(const graphics& g, std::uint8_t pane) {
  framepixels f;
  for (std::int16_t y = 0; y < FRAMESIZE; ++y)
    for (std::int16_t x = 0; x < FRAMESIZE; ++x) f[y * FRAMESIZE + x] = getpanepixel(g, x, y, pane);
  return f;
}

void copypane(graphics& g, std::uint8_t src, std::uint8_t dst) {
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) putpanepixel(g, x, y, getpanepixel(g, x, y, src), dst);
}

void zoompane(graphics& g, std::uint8_t src, std::uint8_t dst) {
  for (std::int16_t u = 0; u < FRAMESIZE / 2; ++u)
    for (std::int16_t v = 0; v < FRAMESIZE / 2; ++v) {
      const std::uint8_t s = getpanepixel(g, static_cast<std::int16_t>(u + 48), static_cast<std::int16_t>(v + 48), src);
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          putpanepixel(g, static_cast<std::int16_t>(2 * u + a), static_cast<std::int16_t>(2 * v + b), s, dst);
    }
}

}  // namespace zoomqt
