// The window's scaling rule.
#include "view/placement.h"

#include <algorithm>

#include "display/graphics.h"

namespace zoomqt {

// Fits the screen in whole pixels: a 2500 x 1600 window takes factor 2, 2048 x 1536 at 226, 32.
screenplace placescreen(int w, int h) {
  int dw = SCREENWIDTH, dh = SCREENHEIGHT;
  if (const int f = std::min(w / SCREENWIDTH, h / SCREENHEIGHT); f >= 1) {
    dw *= f;
    dh *= f;
  } else if (w * SCREENHEIGHT < h * SCREENWIDTH) {
    // Width is the tighter side: 800 x 768 gives 800 x 600.
    dw = w;
    dh = w * SCREENHEIGHT / SCREENWIDTH;
  } else {
    dh = h;
    dw = h * SCREENWIDTH / SCREENHEIGHT;
  }
  return {(w - dw) / 2, (h - dh) / 2, dw, dh};
}

}  // namespace zoomqt
