// Escape-time iteration and the column-by-column frame scan.
#include "render/escapetime.h"

#include "display/pane.h"
#include "render/fpenvironment.h"
#include "render/numeric.h"

namespace zoomqt {

void complexmul(double& re, double& im, double u, double v) {
  // The new real part waits in t because the imaginary part on the next line still needs the old
  // re.
  const double t = todouble(extended(re) * u - extended(im) * v);
  im = todouble(extended(re) * v + extended(im) * u);
  re = t;
}

std::uint8_t escapecount(renderstate& state, graphics& g, double cre, double cim) {
  double zr = 0.0, zi = 0.0;
  std::int16_t n = 0;
  for (;;) {
    ++n;
    // Tested before iterating, so a cap of 50 allows at most 49 steps.
    if (n >= state.itercap) return 0;
    iteratestep(zr, zi, cre, cim);
    if (escaped(zr, zi)) break;
  }
  // Later points inherit the raised cap: an escape at 75 with maxescape 60 makes it 115, so
  // results depend on the order of calls.
  if (n > state.maxescape) raisecap(state, g, n);
  // A count of 256 wraps to 0, the same value as giving up.
  return static_cast<std::uint8_t>(n);
}

bool interiorskip(const graphics& g, std::int16_t x, std::int16_t y) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (getpanepixel(g, static_cast<std::int16_t>(x + dx), static_cast<std::int16_t>(y + dy), PREDICTIONPANE) != 0)
        return false;
  return true;
}

void renderframe(renderstate& state, graphics& g, double a, double b, double r, std::uint8_t pane) {
  const modelscope model;
  double im = axisstart(b, r);
  const double re0 = axisstart(a, r);
  const double step = axisstep(r);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    // Restarting from re0 gives every column identical real parts, which lets frameaxes list them
    // once.
    double re = re0;
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      std::uint8_t colour = 0;
      // A skipped point gets 0 and leaves the cap untouched.
      if (!(state.skipinterior != 0 && interiorskip(g, x, y))) colour = escapecount(state, g, re, im);
      putpanepixel(g, x, y, colour, pane);
      re = nextonaxis(re, step);
    }
    im = nextonaxis(im, step);
    drawprogress(g, progresspoint::rendercolumn);
  }
}

// Both arrays need room for FRAMESIZE values.
void frameaxes(double a, double b, double r, double* res, double* ims) {
  const double step = axisstep(r);
  double re = axisstart(a, r), im = axisstart(b, r);
  for (int k = 0; k < FRAMESIZE; ++k) {
    res[k] = re;
    ims[k] = im;
    re = nextonaxis(re, step);
    im = nextonaxis(im, step);
  }
}

}  // namespace zoomqt
