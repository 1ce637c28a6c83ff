// Pictures as the exports write them: 8-bit palette indices, row by row,
// with 256 colours of 8-bit components (the screen's 6-bit ones spread by
// expandcomponent).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/graphics.h"
#include "display/pane.h"

namespace zoomqt {

struct rgb8 {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const rgb8&) const = default;
};

using palette8 = std::array<rgb8, 256>;

// The 256 entries of a screen's palette, each component spread to 8 bits.
palette8 widenpalette(const std::array<rgb, 256>& palette);

// An indexed picture, row by row.
struct indexedpicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const indexedpicture&) const = default;
};

// One frame of an animation or video: its indices and the colours they
// stood for then.
struct colouredpicture {
  indexedpicture picture;
  palette8 palette{};
};

indexedpicture framepicture(const framepixels& frame);

// Every pixel widened to a factor x factor square (nearest neighbour):
// pixel (x, y) of the result is pixel (x / factor, y / factor) of the picture.
indexedpicture scaledpicture(const indexedpicture& picture, int factor);

}  // namespace zoomqt
