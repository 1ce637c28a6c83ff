// Indexed pictures as 8-bit palette PNGs, through libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "export/picture.h"

namespace zoomqt {

// The PNG file's bytes: one palette entry per index 0..255, one byte per pixel.
// Throws outputerror when libpng cannot make them.
std::vector<std::uint8_t> encodepng(const indexedpicture& picture, const palette8& palette);

}  // namespace zoomqt
