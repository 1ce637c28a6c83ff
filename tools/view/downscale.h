// The screen made smaller than 1024 x 768 for a window too small for it:
// each window pixel the average of the screen pixels it covers (a box
// filter, by area), so that one-pixel features such as the palette bar's
// lines and the label's strokes stay visible, only fainter, instead of
// dropping out as they would by picking pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace zoomqt {

// source: width x height 0xAARRGGBB pixels, row by row; answers
// outwidth x outheight pixels (each at most the source's size).
std::vector<std::uint32_t> boxdownscale(const std::vector<std::uint32_t>& source, int width, int height,
                                        int outwidth, int outheight);

}  // namespace zoomqt
