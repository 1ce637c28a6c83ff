// What the literal renderer spends on a frame: renderframe's scan
// (render/escapetime.cpp) with escapecount's loop, counting each iteration
// of the model and each point it gives up or skips. The reference for the
// fast renderer's counts (render/renderstatistics.h), and through them for
// the decoder's figures of the zoom.
#pragma once

#include <cstdint>

#include "display/graphics.h"
#include "render/renderstate.h"

namespace zoomqt::testkit {

struct literalcounts {
  std::int64_t iterations = 0;  // iterations of z <- z^2 + c
  int givenup = 0;              // points whose count reached the cap: drawn black
  int skipped = 0;              // points the interior skip left out: drawn black
  int blackescapes = 0;         // escapes at a count that is a multiple of 256: drawn black too
};

// Counts frame (a, b, r) as renderframe renders it over the screen g holds:
// the skip (where state has it on) reads g's prediction pane, and the cap
// rises in state as escapecount raises it, drawing its marker points on g.
// Draws no pixel of the frame.
literalcounts countframe(renderstate& state, graphics& g, double a, double b, double r);

}  // namespace zoomqt::testkit
