// Pictures made from decoded frames: 8-bit palette indices with the system's
// palette spread to 8-bit components.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "coding/decoder.h"

namespace zoomqt {

struct rgb8 {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const rgb8&) const = default;
};

using palette8 = std::array<rgb8, 256>;

// Entry 0 black, as the screen starts it; entries 1..255 the sine palette.
palette8 systempalette8();

// An indexed picture, row by row.
struct indexedpicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

indexedpicture framepicture(const framepixels& frame);

}  // namespace zoomqt
