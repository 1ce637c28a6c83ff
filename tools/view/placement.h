// Where the screen goes in a window of a given size: the largest whole
// factor that fits, or, when even factor 1 does not fit, scaled down; the
// aspect kept either way, centred.
#pragma once

namespace zoomqt {

struct screenplace {
  int left, top, width, height;
};

screenplace placescreen(int windowwidth, int windowheight);

}  // namespace zoomqt
