// The interior skip of a whole frame at once: interiorskip
// (render/escapetime.h) for every pixel, in the fast renderer's scan order,
// and the ahead round's guess of it.
#pragma once

#include <cstdint>

#include "display/graphics.h"

namespace zoomqt {

// interiorskip for every pixel of the frame at once, from a separable
// 5 x 5 test over the prediction pane: skipped[pixelindex(x, y)] is 1 where
// the window around (x, y) is all 0, else 0.
void interiorskipmask(const graphics& g, std::uint8_t* skipped);

// The same test over the prediction the next frame would have if zoompane
// enlarged the current frame pane as it stands, with the rest of the
// prediction pane's area as the screen holds it now: the guess the ahead
// round iterates by.
void speculativeskipmask(const graphics& g, std::uint8_t* skipped);

}  // namespace zoomqt
