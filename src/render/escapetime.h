// The escape-time renderer: the literal, sequential form of the frame
// renderer, under the numeric model (render/numeric.h).
#pragma once

#include <cstdint>

#include "display/graphics.h"
#include "render/numeric.h"
#include "render/renderstate.h"
#include "runcounts.h"

namespace zoomqt {

// re + i*im <- (re + i*im) * (u + i*v), every product and sum in the
// extended format, each part rounded to double as it is stored.
void complexmul(double& re, double& im, double u, double v);

// One iteration of the numeric model: z <- z^2 + c, real part added first.
inline void iteratestep(double& zr, double& zi, double cre, double cim) {
  const double u = zr, v = zi;
  complexmul(zr, zi, u, v);
  zr = todouble(extended(cre) + zr);
  zi = todouble(extended(cim) + zi);
}

// The escape test: |z|^2 formed in the extended format, strictly above 10.
inline bool escaped(double zr, double zi) { return extended(zr) * zr + extended(zi) * zi > extended(10.0); }

// A count n above every earlier one: the cap goes to n + 40 and the marker
// point (975, n) is drawn.
inline void raisecap(renderstate& state, graphics& g, std::int16_t n) {
  state.itercap = static_cast<std::int16_t>(n + 40);
  state.maxescape = n;
  putpixel(g, MARKERCOLUMN, n, MARKERCOLOUR);
}

// Iterates z <- z^2 + c from 0 until |z|^2 > 10 or the count reaches the
// cap. Answers the count mod 256, or 0 when given up. A count above every
// earlier one raises the cap to count + 40 and draws its marker point.
std::uint8_t escapecount(renderstate& state, graphics& g, double cre, double cim);

// True when the 5 x 5 window around (x, y) of the prediction pane is all 0,
// read dx-outer, dy-inner and stopping at the first non-zero value.
bool interiorskip(const graphics& g, std::int16_t x, std::int16_t y);

// The frame's axes, stepped as renderframe steps them: row 0's real part is
// D(E(a - r)) and column 0's imaginary part D(E(b - r)); each next row or
// column adds the step D(E(E(2.0 * r) / FRAMESIZE)) with one rounding, never
// recomputed from the index.
inline double axisstart(double centre, double r) { return todouble(extended(centre) - r); }
inline double axisstep(double r) { return todouble(extended(2.0) * r / extended(double{FRAMESIZE})); }
inline double nextonaxis(double position, double step) { return todouble(extended(step) + position); }

// Renders the view of half-width r around a + i*b into the frame area of the
// pane. Row y carries the real part and column x the imaginary part; both
// advance by repeated rounded addition of the step.
void renderframe(renderstate& state, graphics& g, double a, double b, double r, std::uint8_t pane);

// The points of the frame as renderframe's accumulators reach them: row y
// has real part res[y], column x imaginary part ims[x].
void frameaxes(double a, double b, double r, double* res, double* ims);

// Pixel (x, y) of the frame is entry x * FRAMESIZE + y of a frame's worth of
// values: renderframe's scan order.
inline constexpr int pixelindex(int x, int y) { return x * FRAMESIZE + y; }

}  // namespace zoomqt
