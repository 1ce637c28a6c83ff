// Two decoded runs compared frame by frame: the first frame that differs,
// its first differing pixel in scan order, and how many pixels and frames
// differ.
#include "runcompare.h"

#include <algorithm>

namespace zoomqt {

std::optional<rundifference> comparefirstdifference(const decodedrun& first, const decodedrun& second) {
  std::optional<rundifference> found;
  const std::size_t frames = std::min(first.frames.size(), second.frames.size());
  for (std::size_t k = 0; k < frames; ++k) {
    const framepixels& a = first.frames[k];
    const framepixels& b = second.frames[k];
    if (a == b) continue;
    if (found) {
      ++found->frames;
      continue;
    }
    rundifference d;
    d.frame = static_cast<int>(k);
    d.frames = 1;
    bool seen = false;
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x) {
        if (framepixel(a, x, y) == framepixel(b, x, y)) continue;
        ++d.pixels;
        if (seen) continue;
        seen = true;
        d.x = x;
        d.y = y;
        d.first = framepixel(a, x, y);
        d.second = framepixel(b, x, y);
      }
    found = d;
  }
  return found;
}

}  // namespace zoomqt
