// The palette and frames as pictures.
#include "picture.h"

#include "app/palette.h"
#include "display/rgb8.h"

namespace zoomqt {

// The braces zero every entry and the loop starts at 1, which is what keeps entry 0 black.
palette8 systempalette8() {
  palette8 p{};
  for (int k = 1; k < 256; ++k) {
    const rgb c = palettecolour(k);
    p[k] = {expandcomponent(c.red), expandcomponent(c.green), expandcomponent(c.blue)};
  }
  return p;
}

// Copies the indices, so the picture stays valid after frame is gone.
indexedpicture framepicture(const framepixels& frame) {
  return {FRAMESIZE, FRAMESIZE, std::vector<std::uint8_t>(frame.begin(), frame.end())};
}

}  // namespace zoomqt
