// The palette and frames as pictures.
#include "export/picture.h"

#include <algorithm>

#include "display/rgb8.h"

namespace zoomqt {

// Builds the indexed pictures and 8-bit palettes that the encoders take; indices pass through
// unchanged, and only the palette's components are widened.
palette8 widenpalette(const std::array<rgb, 256>& palette) {
  palette8 p{};
  for (int k = 0; k < 256; ++k)
    p[k] = {expandcomponent(palette[k].red), expandcomponent(palette[k].green), expandcomponent(palette[k].blue)};
  return p;
}

indexedpicture framepicture(const framepixels& frame) {
  return {FRAMESIZE, FRAMESIZE, std::vector<std::uint8_t>(frame.begin(), frame.end())};
}

indexedpicture scaledpicture(const indexedpicture& picture, int factor) {
  if (factor == 1) return picture;
  indexedpicture out{picture.width * factor, picture.height * factor, {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(out.width));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * factor, factor, picture.at(x, y));
    // Each source row is widened once and copied factor times: at factor 3, row 2 fills output
    // rows 6, 7 and 8. The cast keeps the offset from overflowing int in large pictures.
    for (int r = 0; r < factor; ++r)
      std::copy(row.begin(), row.end(),
                out.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * factor + r) * out.width);
  }
  return out;
}

}  // namespace zoomqt
