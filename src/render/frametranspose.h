// A frame's worth of bytes transposed, column-major to row-major or back:
// how the fast forms move between renderframe's scan order (x outer, y
// inner) and the screen's rows.
#pragma once

#include <cstdint>

namespace zoomqt {

// to[j * tostride + i] = from[i * fromstride + j] for i and j below
// FRAMESIZE. The two areas must not overlap.
void transposeframe(const std::uint8_t* from, int fromstride, std::uint8_t* to, int tostride);

}  // namespace zoomqt
