// The real zoom's screen as it stood right after each frame was rendered,
// with the coding state of that moment: the starting points from which the
// passes after the render (key frame, repair, residual and coding, copy and
// zoom) can be run again in either form, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "coding/bitwriter.h"
#include "coding/residual.h"
#include "display/graphics.h"

namespace zoomqt::testkit {

struct renderedscreen {
  int frame = 0;
  std::vector<std::uint8_t> pixels;  // SCREENWIDTH * SCREENHEIGHT
  residualstate residual;
  bitwriter writer;
};

// Frames 0 to 43 of one whole zoom.
std::vector<renderedscreen> renderedscreens();

// Puts a saved screen onto an open screen.
void showscreen(graphics& g, const std::vector<std::uint8_t>& pixels);

}  // namespace zoomqt::testkit
