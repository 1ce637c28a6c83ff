/*
 * Defines the glyph table that outtextxy indexes by character code.
 */
#include "display/font8x8.h"

namespace zoomqt {

const std::array<glyph8x8, 128> font8x8{};

}  // namespace zoomqt
