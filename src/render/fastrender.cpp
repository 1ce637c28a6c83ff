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
// The replay draws as renderframe draws: pixel by pixel in scan order, each
// marker point just before the pixel whose escape raised the cap, a
// progress point after each column. Whoever watches the screen at a
// progress point sees what renderframe shows there.
//
// Why the next frame can be iterated while this one is repaired and coded.
// An orbit's result is a function of c and the bound alone. The next
// frame's points follow from its view, and its first bound from the cap at
// the end of this frame's render, which nothing changes before the next
// render (only escapecount raises the cap). The one input not yet known is
// which pixels the interior skip leaves out, which depends on the prediction
// zoompane draws at the end of this frame. The ahead round guesses it from
// the current frame pane right after the render, before the repair, as if
// zoompane enlarged it, and takes the points outside the frame area from
// the screen as it stands. A wrong guess costs work, never a pixel: the
// frame's turn takes the true mask from the screen, iterates every pixel it
// needs that the guess left out (latepixels), and ignores results it does
// not need. The guess is rarely wrong: the repair only turns black pixels non-black, and a pixel it
// fills has non-black neighbours on all four sides, whose enlarged 2 x 2
// blocks already put a non-black point into every 5 x 5 window that holds
// part of the filled pixel's block.
#include "render/fastrender.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "render/escapetime.h"
#include "render/fpenvironment.h"
#include "render/numeric.h"

namespace zoomqt {

namespace {

// nonzero[v][u]: 1 for a non-zero prediction value at pane point (u - 2, v - 2), else 0,
// row by row as the screen holds it.
constexpr int SPAN = FRAMESIZE + 4;
using nonzerogrid = std::uint8_t[SPAN][SPAN];

// 8 x 8 bytes transposed in place: row i's word holds element (i, j) in
// byte j (bits 8j up) on entry, element (j, i) on return. Three rounds of
// swaps, of single bytes, then pairs, then fours, across the diagonal.
[[gnu::always_inline]] inline void transpose8x8(std::uint64_t (&rows)[8]) {
  for (int i = 0; i < 8; i += 2) {
    const std::uint64_t t = ((rows[i] >> 8) ^ rows[i + 1]) & 0x00FF00FF00FF00FFu;
    rows[i + 1] ^= t;
    rows[i] ^= t << 8;
  }
  for (int i : {0, 1, 4, 5}) {
    const std::uint64_t t = ((rows[i] >> 16) ^ rows[i + 2]) & 0x0000FFFF0000FFFFu;
    rows[i + 2] ^= t;
    rows[i] ^= t << 16;
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = ((rows[i] >> 32) ^ rows[i + 4]) & 0x00000000FFFFFFFFu;
    rows[i + 4] ^= t;
    rows[i] ^= t << 32;
  }
}

// A frame's worth of bytes transposed: to[j * tostride + i] is
// from[i * fromstride + j] for i and j below FRAMESIZE. In tiles of 8 x 8 as
// whole words where a word's bytes lie in order of address
// (little-endian); otherwise a byte at a time. (A byte at a time, the
// compiler gathered sixteen bytes into a vector by shifts and stalled
// loading it back, or stalled on the byte stores.)
void transposeframe(const std::uint8_t* from, int fromstride, std::uint8_t* to, int tostride) {
  static_assert(FRAMESIZE % 8 == 0);
  if constexpr (std::endian::native == std::endian::little) {
    for (int i0 = 0; i0 < FRAMESIZE; i0 += 8)
      for (int j0 = 0; j0 < FRAMESIZE; j0 += 8) {
        std::uint64_t rows[8];
        for (int i = 0; i < 8; ++i) std::memcpy(&rows[i], from + (i0 + i) * fromstride + j0, 8);
        transpose8x8(rows);
        for (int j = 0; j < 8; ++j) std::memcpy(to + (j0 + j) * tostride + i0, &rows[j], 8);
      }
  } else {
    for (int j = 0; j < FRAMESIZE; ++j)
      for (int i = 0; i < FRAMESIZE; ++i) to[j * tostride + i] = from[i * fromstride + j];
  }
}

// The separable 5 x 5 test: along each row, then down the columns, both
// over whole rows, giving 1 where the window is all 0; then into scan order.
void skipmaskfrom(const nonzerogrid& nonzero, std::uint8_t* skipped) {
  std::uint8_t across[SPAN][FRAMESIZE], window[FRAMESIZE][FRAMESIZE];  // window: the skip, row by row
  for (int v = 0; v < SPAN; ++v)
    for (int x = 0; x < FRAMESIZE; ++x)
      across[v][x] = nonzero[v][x] | nonzero[v][x + 1] | nonzero[v][x + 2] | nonzero[v][x + 3] | nonzero[v][x + 4];
  for (int y = 0; y < FRAMESIZE; ++y)
    for (int x = 0; x < FRAMESIZE; ++x)
      window[y][x] = 1 ^ (across[y][x] | across[y + 1][x] | across[y + 2][x] | across[y + 3][x] | across[y + 4][x]);
  transposeframe(&window[0][0], FRAMESIZE, skipped, FRAMESIZE);
}

// The prediction pane's points the skip reads, straight from the screen:
// pane x and y from -2 to 193, of which those below 0 lie outside the pane
// area and read 0, as getpanepixel reads them; the rest lie inside the pane
// area and on the screen. frame(pane, y, row) puts those of row y of the
// frame area into row[0..FRAMESIZE - 1]; the rows before it are in place.
static_assert(FRAMESIZE + 2 <= PANEWIDTH && FRAMESIZE + 2 <= PANEHEIGHT);
static_assert(paneoriginx(PREDICTIONPANE) + PANEWIDTH <= SCREENWIDTH &&
              paneoriginy(PREDICTIONPANE) + PANEHEIGHT <= SCREENHEIGHT);

template <class inframe>
void readprediction(const graphics& g, nonzerogrid& nonzero, inframe&& frame) {
  if (!g.open) graphicsnotinitialized();
  const std::uint8_t* pane = g.pixels + paneoriginy(PREDICTIONPANE) * SCREENWIDTH + paneoriginx(PREDICTIONPANE);
  std::fill(&nonzero[0][0], &nonzero[2][0], std::uint8_t{0});
  for (int y = 0; y < SPAN - 2; ++y) {
    std::uint8_t* row = nonzero[y + 2];
    const std::uint8_t* screen = pane + y * SCREENWIDTH;
    row[0] = row[1] = 0;
    const int framewidth = y < FRAMESIZE ? FRAMESIZE : 0;
    if (framewidth != 0) frame(pane, y, row + 2);
    for (int x = framewidth; x < SPAN - 2; ++x) row[x + 2] = screen[x] != 0;
  }
}

// Every thread of a round runs the kernel on the one job.
void roundtask(void* context) {
  fastrender& work = *static_cast<fastrender*>(context);
  work.kernel(work.job);
}

// The round's queue: the pixels of the list or, without one, every pixel
// that skip does not mark.
void setround(fastrender& work, const std::int32_t* list, std::size_t count, std::int32_t bound, bool resume,
              const std::uint8_t* skip = nullptr) {
  work.job.queue = orbitqueue{list, count, skip};
  work.job.bound = bound;
  work.job.resume = resume;
}

// A round on every thread, this one included.
void runround(fastrender& work, const std::int32_t* list, std::size_t count, std::int32_t bound, bool resume,
              const std::uint8_t* skip = nullptr) {
  setround(work, list, count, bound, resume, skip);
  work.pool.run(roundtask, &work);
}

// The orbits still open from pixel from on, iterated to the bound for cap.
void iteratefurther(fastrender& work, std::int32_t from, std::int16_t cap) {
  // Without a branch a pixel: which orbits are still open follows no pattern.
  std::size_t count = 0;
  for (std::int32_t i = from; i < FRAMEPIXELS; ++i) {
    work.pending[count] = i;
    count += work.skipped[i] == 0 && resultstate(work.results[i]) == orbitstate::open ? 1 : 0;
  }
  runround(work, work.pending.data(), count, orbitbound(cap), true);
  ++work.extensions;
}

// escapecount's answer at pixel i's turn, from its orbit's result: the same
// colour, the same raise of the cap and the same marker point.
std::uint8_t replayedcount(renderstate& state, graphics& g, fastrender& work, std::int32_t i) {
  const std::int16_t cap = state.itercap;
  if (resultstate(work.results[i]) == orbitstate::open && resultcount(work.results[i]) < cap - 1)
    iteratefurther(work, i, cap);
  const orbitresult r = work.results[i];
  if (resultstate(r) != orbitstate::escaped || resultcount(r) >= cap) return 0;
  const auto n = static_cast<std::int16_t>(resultcount(r));
  if (n > state.maxescape) raisecap(state, g, n);
  return static_cast<std::uint8_t>(n);
}

// The colours of pixels from to from + count - 1 while the cap and the
// maximum stay as they are, where that is known: none of them skipped or
// not skipped is an escape that raises the cap, nor an orbit still open
// below the cap (replayedcount's two cases that change the state); then
// each colour is the count of an escape below the cap, else 0, which is
// replayedcount's answer. Answers false, leaving colours undefined, where
// one of them is such a case. Written for the compiler to do a lane a pixel.
template <int COUNT>
bool plaincolours(const renderstate& state, const fastrender& work, std::int32_t from, std::uint8_t* colours) {
  const std::int32_t cap = state.itercap, most = state.maxescape;
  const orbitresult* results = work.results.data() + from;
  const std::uint8_t* skipped = work.skipped.data() + from;
  std::uint32_t changes = 0;
  for (int k = 0; k < COUNT; ++k) {
    const orbitresult r = results[k];
    const std::int32_t n = resultcount(r);
    const std::uint32_t counted = skipped[k] == 0 ? 1u : 0u;
    const std::uint32_t escaped = resultstate(r) == orbitstate::escaped ? counted : 0u;
    const std::uint32_t open = resultstate(r) == orbitstate::open ? counted : 0u;
    const std::uint32_t below = n < cap ? escaped : 0u;
    changes |= (n > most ? below : 0u) | (n < cap - 1 ? open : 0u);
    colours[k] = below != 0 ? static_cast<std::uint8_t>(n) : std::uint8_t{0};
  }
  return changes == 0;
}

// renderframe's scan over the results: each pixel's colour as escapecount
// answers it at the pixel's turn, put into the frame area, a progress point
// after each column, every write in renderframe's order. The frame area goes
// straight to the screen, as putpanepixel puts it, where all of it lies on
// the screen (direct: panes 0 to 5).
void replayinorder(renderstate& state, graphics& g, fastrender& work, std::uint8_t pane, bool direct) {
  std::uint8_t* area = g.pixels + paneoriginy(pane) * SCREENWIDTH + paneoriginx(pane);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::int32_t i = pixelindex(x, y);
      const std::uint8_t colour = work.skipped[i] ? 0 : replayedcount(state, g, work, i);
      if (direct)
        area[y * SCREENWIDTH + x] = colour;
      else
        putpanepixel(g, x, y, colour, pane);
    }
    drawprogress(g, progresspoint::rendercolumn);
  }
}

// The same frame, cap and marker points where nobody watches the progress
// points, and so nobody sees the screen before the frame's end: the
// colours are formed in scan order first, in runs of 16 pixels that leave
// the cap as it is, each other run a pixel at a time in replayedcount's
// literal form, and the frame goes to the screen at the end, a row at a
// time. (Going down a column, each of its 192 stores lands in one of the
// same 4 sets of the level-1 cache, since the screen's rows are 1,024
// bytes apart.) With a watcher, or a pane not wholly on the screen, the
// replay is replayinorder.
void replayframe(renderstate& state, graphics& g, fastrender& work, std::uint8_t pane) {
  if (!g.open) graphicsnotinitialized();
  const bool direct = paneoriginx(pane) + FRAMESIZE <= SCREENWIDTH && paneoriginy(pane) + FRAMESIZE <= SCREENHEIGHT;
  if (g.watcher != nullptr || !direct) return replayinorder(state, g, work, pane, direct);
  constexpr int RUN = 16;
  static_assert(FRAMESIZE % RUN == 0);
  std::uint8_t* colours = work.colours.data();
  for (std::int32_t from = 0; from < FRAMEPIXELS; from += RUN) {
    if (plaincolours<RUN>(state, work, from, colours + from)) continue;
    for (std::int32_t i = from; i < from + RUN; ++i) colours[i] = work.skipped[i] ? 0 : replayedcount(state, g, work, i);
  }
  // No watcher: the progress points after each column tell nobody.
  std::uint8_t* area = g.pixels + paneoriginy(pane) * SCREENWIDTH + paneoriginx(pane);
  transposeframe(colours, FRAMESIZE, area, SCREENWIDTH);
}

}  // namespace

fastrender::fastrender() : pool(runthreadcount()) {
  job.frame = orbitframe{res, ims, FRAMESIZE, results.data(), openzr.data(), openzi.data()};
}

void interiorskipmask(const graphics& g, std::uint8_t* skipped) {
  nonzerogrid nonzero;
  readprediction(g, nonzero, [](const std::uint8_t* pane, int y, std::uint8_t* row) {
    for (int x = 0; x < FRAMESIZE; ++x) row[x] = pane[y * SCREENWIDTH + x] != 0;
  });
  skipmaskfrom(nonzero, skipped);
}

void speculativeskipmask(const graphics& g, std::uint8_t* skipped) {
  // zoompane puts current frame pixel (48 + x / 2, 48 + y / 2) at (x, y).
  constexpr int FROM = FRAMESIZE / 4;
  const std::uint8_t* frame = g.pixels + paneoriginy(CURRENTPANE) * SCREENWIDTH + paneoriginx(CURRENTPANE);
  nonzerogrid nonzero;
  // Each row twice, each pixel twice along it.
  readprediction(g, nonzero, [frame](const std::uint8_t*, int y, std::uint8_t* row) {
    if (y % 2 == 1) {
      std::memcpy(row, row - SPAN, FRAMESIZE);
      return;
    }
    const std::uint8_t* from = frame + (FROM + y / 2) * SCREENWIDTH + FROM;
    for (int x = 0; x < FRAMESIZE / 2; ++x) row[2 * x] = row[2 * x + 1] = from[x] != 0;
  });
  skipmaskfrom(nonzero, skipped);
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

std::int32_t orbitbound(std::int16_t itercap) { return itercap - 1 + BOUNDMARGIN; }

void renderframefast(renderstate& state, graphics& g, fastrender& work, double a, double b, double r,
                     std::uint8_t pane) {
  const modelscope model;
  const std::int32_t bound = orbitbound(state.itercap);
  const bool takeover = work.pool.started() && work.aheada == a && work.aheadb == b && work.aheadr == r &&
                        work.aheadbound == bound;
  if (!takeover) {
    // An ahead round for another view or cap is of no use: let it end.
    work.pool.join();
    frameaxes(a, b, r, work.res, work.ims);
  }
  work.aheadbound = -1;

  if (state.skipinterior != 0)
    interiorskipmask(g, work.skipped.data());
  else
    std::fill(work.skipped.begin(), work.skipped.end(), std::uint8_t{0});

  if (takeover) {
    // The pixels the frame iterates that the ahead round left out go to a
    // round of their own.
    // Usually there are none: eight pixels at a time, both masks 0 or 1 a byte.
    std::size_t late = 0;
    static_assert(FRAMEPIXELS % 8 == 0);
    for (std::int32_t i0 = 0; i0 < FRAMEPIXELS; i0 += 8) {
      std::uint64_t skip, leftout;
      std::memcpy(&skip, &work.skipped[static_cast<std::size_t>(i0)], 8);
      std::memcpy(&leftout, &work.aheadskipped[static_cast<std::size_t>(i0)], 8);
      if ((~skip & leftout) == 0) continue;
      for (std::int32_t i = i0; i < i0 + 8; ++i)
        if (!work.skipped[i] && work.aheadskipped[i]) work.pending[late++] = i;
    }
    work.pool.join();
    if (late != 0) runround(work, work.pending.data(), late, bound, false);
    work.latepixels += static_cast<std::int64_t>(late);
  } else {
    runround(work, nullptr, FRAMEPIXELS, bound, false, work.skipped.data());
  }

  replayframe(state, g, work, pane);
}

void renderahead(const renderstate& state, const graphics& g, fastrender& work, double a, double b, double r,
                 bool skip) {
  const modelscope model;
  work.pool.join();
  frameaxes(a, b, r, work.res, work.ims);
  if (skip)
    speculativeskipmask(g, work.aheadskipped.data());
  else
    std::fill(work.aheadskipped.begin(), work.aheadskipped.end(), std::uint8_t{0});
  work.aheada = a;
  work.aheadb = b;
  work.aheadr = r;
  work.aheadbound = orbitbound(state.itercap);
  setround(work, nullptr, FRAMEPIXELS, work.aheadbound, false, work.aheadskipped.data());
  work.pool.start(roundtask, &work);
}

}  // namespace zoomqt
