// Screen set-up.
#include "app/setupscreen.h"

#include "app/palette.h"
#include "render/fpenvironment.h"

namespace zoomqt {

std::int16_t detectsvga() { return 4; }

void setupscreen(graphics& g) {
  installuserdriver(g, "Svga256", detectsvga);
  opengraphics(g);
}

void opengraphics(graphics& g) {
  const modelscope model;  // the palette is computed in the extended format
  std::int16_t driver = DETECT;
  std::int16_t mode = 0;  // filled in by auto-detection
  initgraph(g, &driver, &mode, "");
  for (std::int16_t k = 1; k <= 255; ++k) {
    setpalette(g, k, k);
    const rgb c = palettecolour(k);
    setrgbpalette(g, k, c.red, c.green, c.blue);
    setcolor(g, k);
    line(g, 1000, static_cast<std::int16_t>(2 * k), 1023, static_cast<std::int16_t>(2 * k));
  }
}

}  // namespace zoomqt
