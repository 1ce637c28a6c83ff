// The window's colours: the same rule as the PNG's.
#include "view/argbpalette.h"

#include "display/rgb8.h"

namespace zoomqt {

void argbpalette(const screensnapshot& screen, std::uint32_t (&out)[256]) {
  for (int i = 0; i < 256; ++i) {
    const rgb c = screen.palette[i];
    out[i] = 0xff000000u | std::uint32_t{expandcomponent(c.red)} << 16 |
             std::uint32_t{expandcomponent(c.green)} << 8 | expandcomponent(c.blue);
  }
}

}  // namespace zoomqt
