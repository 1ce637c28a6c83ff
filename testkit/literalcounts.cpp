// renderframe's scan and escapecount's loop as render/escapetime.cpp has
// them, a count beside each step.
#include "testkit/literalcounts.h"

#include "render/escapetime.h"
#include "render/fpenvironment.h"
#include "runcounts.h"

namespace zoomqt::testkit {

// Replays the scan of a frame point by point and tallies the work instead of drawing pixels. The
// cap is shared through state: when an escape makes raisecap lift it, later points run against the
// new value, so the order of the scan affects the counts.
literalcounts countframe(renderstate& state, graphics& g, double a, double b, double r) {
  const modelscope model;
  literalcounts counts;
  double im = axisstart(b, r);
  const double re0 = axisstart(a, r);
  const double step = axisstep(r);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    double re = re0;
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      if (state.skipinterior != 0 && interiorskip(g, x, y)) {
        ++counts.skipped;
      } else {
        double zr = 0.0, zi = 0.0;
        std::int16_t n = 0;
        for (;;) {
          ++n;
          // The cap is tested before the step, so a cap of 256 gives a point up after 255
          // iterations.
          if (n >= state.itercap) {
            ++counts.givenup;
            break;
          }
          iteratestep(zr, zi, re, im);
          ++counts.iterations;
          if (escaped(zr, zi)) {
            if (n > state.maxescape) raisecap(state, g, n);
            counts.blackescapes += n % 256 == 0 ? 1 : 0;
            break;
          }
        }
      }
      // Skipped points advance re too, or the rest of the column would shift.
      re = nextonaxis(re, step);
    }
    im = nextonaxis(im, step);
  }
  return counts;
}

}  // namespace zoomqt::testkit
