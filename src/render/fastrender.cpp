// The parallel frame renderer.
//
// Why it renders renderframe's frame. During a frame renderframe reads the
// screen only in interiorskip: the prediction pane at pane x and y from -2
// to 193, screen x 700 to 893 and y 100 to 293 (reads outside the pane area
// give 0 without touching the screen). It writes the current frame pane
// (screen x 0 to 319) and marker points at screen x 975. Neither write can
// reach a point the skip reads, so every pixel's skip decision is the same
// whether taken before the frame or at the pixel's turn: it is taken for the
// whole frame first.
//
// What escapecount answers at a pixel depends on the run only through the
// cap K at that pixel's turn: the point's escape count n (or that it never
// escapes) is a property of c. The pixel is escaped with n when n < K, else
// black. So all orbits are iterated in parallel to a bound, and the cap is
// then replayed in scan order: escaped counts below the cap raise it, mark
// it and colour the pixel, exactly as escapecount does in that order. An
// orbit still open at the bound whose turn comes with K - 1 above the bound
// is the one case this pass cannot decide; it and all later open orbits are
// then iterated further, in parallel again, before the replay goes on.
// Colours go to the pane after the replay: nothing reads the current frame
// pane during a frame.
#include "render/fastrender.h"

#include <algorithm>
#include <cstddef>

#include "render/escapetime.h"
#include "render/numeric.h"

namespace zoomqt {

namespace {

// Every thread works through the one queue of the list.
void advanceparallel(fastrender& work, const std::int32_t* list, std::size_t count, std::int32_t bound) {
  orbitqueue queue{list, count};
  orbit* orbits = work.orbits.data();
  const orbitkernel kernel = work.kernel;
#pragma omp parallel
  kernel(orbits, queue, bound);
}

}  // namespace

void interiorskipmask(const graphics& g, std::uint8_t* skipped) {
  // any[x + 2][y + 2]: a non-zero prediction value at pane point (x, y),
  // x and y from -2 to 193; points outside the pane area read 0.
  constexpr int SPAN = FRAMESIZE + 4;
  std::uint8_t any[SPAN][SPAN];
  for (int u = 0; u < SPAN; ++u)
    for (int v = 0; v < SPAN; ++v)
      any[u][v] = getpanepixel(g, static_cast<std::int16_t>(u - 2), static_cast<std::int16_t>(v - 2), PREDICTIONPANE) != 0;
  // Over five rows, then over five columns.
  std::uint8_t rows[SPAN][FRAMESIZE];
  for (int u = 0; u < SPAN; ++u)
    for (int y = 0; y < FRAMESIZE; ++y)
      rows[u][y] = any[u][y] | any[u][y + 1] | any[u][y + 2] | any[u][y + 3] | any[u][y + 4];
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y)
      skipped[pixelindex(x, y)] =
          (rows[x][y] | rows[x + 1][y] | rows[x + 2][y] | rows[x + 3][y] | rows[x + 4][y]) == 0;
}

void frameaxes(double a, double b, double r, double* res, double* ims) {
  const double step = todouble(extended(2.0) * r / extended(192.0));
  double re = todouble(extended(a) - r), im = todouble(extended(b) - r);
  for (int k = 0; k < FRAMESIZE; ++k) {
    res[k] = re;
    ims[k] = im;
    re = todouble(extended(step) + re);
    im = todouble(extended(step) + im);
  }
}

std::int32_t orbitbound(std::int16_t itercap) { return itercap - 1 + std::max(64, itercap / 2); }

void renderframefast(renderstate& state, graphics& g, fastrender& work, double a, double b, double r,
                     std::uint8_t pane) {
  double res[FRAMESIZE], ims[FRAMESIZE];
  frameaxes(a, b, r, res, ims);

  std::uint8_t* skipped = work.skipped.data();
  if (state.skipinterior != 0)
    interiorskipmask(g, skipped);
  else
    std::fill(work.skipped.begin(), work.skipped.end(), std::uint8_t{0});

  std::size_t count = 0;
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) {
      const int i = pixelindex(x, y);
      work.colours[i] = 0;
      if (skipped[i]) continue;
      work.orbits[i] = startorbit(res[y], ims[x]);
      work.active[count++] = i;
    }
  std::int32_t bound = orbitbound(state.itercap);
  advanceparallel(work, work.active.data(), count, bound);

  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t i = work.active[k];
    const orbit& o = work.orbits[i];
    const std::int16_t cap = state.itercap;
    if (o.state == orbitstate::open && o.n < cap - 1) {
      bound = orbitbound(cap);
      std::size_t pendingcount = 0;
      for (std::size_t j = k; j < count; ++j)
        if (work.orbits[work.active[j]].state == orbitstate::open) work.pending[pendingcount++] = work.active[j];
      advanceparallel(work, work.pending.data(), pendingcount, bound);
      ++work.extensions;
    }
    if (o.state != orbitstate::escaped || o.n >= cap) continue;
    const auto n = static_cast<std::int16_t>(o.n);
    if (n > state.maxescape) raisecap(state, g, n);
    work.colours[i] = static_cast<std::uint8_t>(n);
  }

  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) putpanepixel(g, x, y, work.colours[pixelindex(x, y)], pane);
    drawprogress(g, progresspoint::rendercolumn);
  }
}

}  // namespace zoomqt
