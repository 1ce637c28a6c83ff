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
// What the frame costs the literal loop, where statistics are asked for,
// follows from the same replay: escapecount spends n iterations on a point
// that escapes at count n below the cap at its turn, and cap - 1 on a point
// it gives up, and the replay knows each pixel's result and the cap at its
// turn. So the counts are formed there, in the replay's second
// instantiation, chosen once a frame; the kernels, which iterate past the
// cap and again in further rounds, count nothing, and a run without
// statistics replays as if there were none to count.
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
// needs that the guess left out (late pixels), and ignores results it does
// not need. The guess is rarely wrong: the repair only turns black pixels
// non-black, and a pixel it fills has non-black neighbours on all four
// sides, whose enlarged 2 x 2 blocks already put a non-black point into
// every 5 x 5 window that holds part of the filled pixel's block.
#include "render/fastrender.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "display/pane.h"
#include "render/escapetime.h"
#include "render/fpenvironment.h"
#include "render/frametranspose.h"
#include "render/interiorskipmask.h"

namespace zoomqt {

namespace {

// The crew, started at the first round.
threadpool& crewof(fastrender& work) {
  if (!work.crew) work.crew.emplace(work.threads);
  return *work.crew;
}

// Every thread of a round runs the kernel on the one job.
void roundtask(void* context) {
  fastrender& work = *static_cast<fastrender*>(context);
  work.kernel(work.job);
}

// Starts a round on the crew: the pixels of the list or, without one, every
// pixel that skip does not mark.
void startround(fastrender& work, const std::int32_t* list, std::size_t count, std::int32_t bound, bool resume,
                const std::uint8_t* skip = nullptr) {
  work.job.queue = orbitqueue{list, count, skip};
  work.job.bound = bound;
  work.job.resume = resume;
  crewof(work).start(roundtask, &work);
}

// This thread's share of the round in flight and the wait for the crew;
// nothing when no round is in flight. Timed where statistics are kept.
void joinround(fastrender& work) {
  threadpool& pool = crewof(work);
  if (work.statistics == nullptr) return pool.join();
  const auto begin = std::chrono::steady_clock::now();
  pool.join();
  const auto took = std::chrono::steady_clock::now() - begin;
  work.statistics->roundnanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
}

// A round on every thread, this one included.
void runround(fastrender& work, const std::int32_t* list, std::size_t count, std::int32_t bound, bool resume,
              const std::uint8_t* skip = nullptr) {
  startround(work, list, count, bound, resume, skip);
  joinround(work);
}

// The orbits still open from pixel from on, iterated to the bound for cap.
void iteratefurther(fastrender& work, std::int32_t from, std::int16_t cap) {
  // Without a branch a pixel: which orbits are still open follows no pattern.
  std::size_t count = 0;
  for (std::int32_t i = from; i < FRAMEPIXELS; ++i) {
    work.pending[count] = i;
    count += work.skipped[i] == 0 && resultstate(work.results[i]) == orbitstate::open ? 1 : 0;
  }
  runround(work, work.pending.get(), count, orbitbound(cap, work.margin), true);
  if (work.statistics != nullptr) ++work.statistics->furtherrounds;
}

// The iterations escapecount's loop spends on a point it gives up at cap:
// those at counts 1 to cap - 1; none at a cap of 1 or less, where the count
// reaches the cap before the first.
inline std::int32_t givenupiterations(std::int32_t cap) { return cap > 1 ? cap - 1 : 0; }

// escapecount's answer at pixel i's turn, from its orbit's result: the same
// colour, the same raise of the cap and the same marker point. COUNTED: adds
// what escapecount's loop spends on the pixel to the statistics (there are
// some then): n iterations for an escape at count n below the cap, else a
// point given up.
template <bool COUNTED>
std::uint8_t replayedcount(renderstate& state, graphics& g, fastrender& work, std::int32_t i) {
  const std::int16_t cap = state.itercap;
  if (undecided(work.results[i], cap)) iteratefurther(work, i, cap);
  const orbitresult r = work.results[i];
  const bool escapes = resultstate(r) == orbitstate::escaped && resultcount(r) < cap;
  if constexpr (COUNTED) {
    work.statistics->iterations += escapes ? resultcount(r) : givenupiterations(cap);
    work.statistics->givenup += escapes ? 0 : 1;
  }
  if (!escapes) return 0;
  const auto n = static_cast<std::int16_t>(resultcount(r));
  if (n > state.maxescape) raisecap(state, g, n);
  return static_cast<std::uint8_t>(n);
}

// The colours of pixels from to from + count - 1 while the cap and the
// maximum stay as they are, where that is known: none of them skipped or
// not skipped is an escape that raises the cap, nor an orbit still
// undecided (replayedcount's two cases that change the state); then
// each colour is the count of an escape below the cap, else 0, which is
// replayedcount's answer, and (COUNTED) the pixels' iterations and points
// given up are replayedcount's too, added to the statistics. Answers false,
// leaving colours undefined and the statistics as they were, where one of
// them is such a case. Written for the compiler to do a lane a pixel.
template <int COUNT, bool COUNTED>
bool plaincolours(const renderstate& state, const fastrender& work, std::int32_t from, std::uint8_t* colours) {
  const std::int32_t cap = state.itercap, most = state.maxescape;
  const orbitresult* results = work.results.get() + from;
  const std::uint8_t* skipped = work.skipped.get() + from;
  std::uint32_t changes = 0;
  // At most COUNT times a count below the cap: no overflow.
  std::int32_t iterations = 0, givenup = 0;
  const std::int32_t spent = givenupiterations(cap);
  for (int k = 0; k < COUNT; ++k) {
    const orbitresult r = results[k];
    const std::int32_t n = resultcount(r);
    const std::uint32_t counted = skipped[k] == 0 ? 1u : 0u;
    const std::uint32_t escaped = resultstate(r) == orbitstate::escaped ? counted : 0u;
    const std::uint32_t below = n < cap ? escaped : 0u;
    changes |= (n > most ? below : 0u) | (undecided(r, cap) ? counted : 0u);
    colours[k] = below != 0 ? static_cast<std::uint8_t>(n) : std::uint8_t{0};
    if constexpr (COUNTED) {
      iterations += below != 0 ? n : static_cast<std::int32_t>(counted) * spent;
      givenup += static_cast<std::int32_t>(counted - below);
    }
  }
  if (changes != 0) return false;
  if constexpr (COUNTED) {
    work.statistics->iterations += iterations;
    work.statistics->givenup += givenup;
  }
  return true;
}

// renderframe's scan over the results: each pixel's colour as escapecount
// answers it at the pixel's turn, put into the frame area, a progress point
// after each column, every write in renderframe's order. The frame area goes
// straight to the screen, as putpanepixel puts it, where all of it lies on
// the screen (direct: panes 0 to 5).
template <bool COUNTED>
void replayinorder(renderstate& state, graphics& g, fastrender& work, std::uint8_t pane, bool direct) {
  std::uint8_t* area = g.pixels + paneoriginy(pane) * SCREENWIDTH + paneoriginx(pane);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::int32_t i = pixelindex(x, y);
      const std::uint8_t colour = work.skipped[i] ? 0 : replayedcount<COUNTED>(state, g, work, i);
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
// time. (Going down a column, each of its FRAMESIZE stores lands in one of
// the same 4 sets of the level-1 cache, since the screen's rows are 1,024
// bytes apart.)
template <bool COUNTED>
void replayunwatched(renderstate& state, graphics& g, fastrender& work, std::uint8_t pane) {
  constexpr int RUN = 16;
  static_assert(FRAMESIZE % RUN == 0);
  std::uint8_t* colours = work.colours.get();
  for (std::int32_t from = 0; from < FRAMEPIXELS; from += RUN) {
    if (plaincolours<RUN, COUNTED>(state, work, from, colours + from)) continue;
    for (std::int32_t i = from; i < from + RUN; ++i)
      colours[i] = work.skipped[i] ? 0 : replayedcount<COUNTED>(state, g, work, i);
  }
  // No watcher: the progress points after each column tell nobody.
  std::uint8_t* area = g.pixels + paneoriginy(pane) * SCREENWIDTH + paneoriginx(pane);
  transposeframe(colours, FRAMESIZE, area, SCREENWIDTH);
}

// The replay of the frame: replayunwatched where nobody watches and the
// pane lies wholly on the screen, else replayinorder. COUNTED: the
// statistics are given, and take what escapecount's loop spends on the
// frame and the pixels the skip left out.
template <bool COUNTED>
void replayframe(renderstate& state, graphics& g, fastrender& work, std::uint8_t pane) {
  if (!g.open) graphicsnotinitialized();
  const bool direct = paneoriginx(pane) + FRAMESIZE <= SCREENWIDTH && paneoriginy(pane) + FRAMESIZE <= SCREENHEIGHT;
  if (g.watcher != nullptr || !direct)
    replayinorder<COUNTED>(state, g, work, pane, direct);
  else
    replayunwatched<COUNTED>(state, g, work, pane);
  if constexpr (COUNTED) {
    const std::uint8_t* skipped = work.skipped.get();
    work.statistics->skipped += std::count_if(skipped, skipped + FRAMEPIXELS, [](std::uint8_t s) { return s != 0; });
  }
}

// The pixels the frame iterates that the ahead round left out, into
// pending; answers how many. Usually there are none: eight pixels at a
// time, both masks 0 or 1 a byte.
std::size_t leftoutpixels(fastrender& work) {
  std::size_t late = 0;
  static_assert(FRAMEPIXELS % 8 == 0);
  for (std::int32_t i0 = 0; i0 < FRAMEPIXELS; i0 += 8) {
    std::uint64_t skip, leftout;
    std::memcpy(&skip, &work.skipped[static_cast<std::size_t>(i0)], 8);
    std::memcpy(&leftout, &work.ahead.skipped[static_cast<std::size_t>(i0)], 8);
    if ((~skip & leftout) == 0) continue;
    for (std::int32_t i = i0; i < i0 + 8; ++i)
      if (!work.skipped[i] && work.ahead.skipped[i]) work.pending[late++] = i;
  }
  return late;
}

}  // namespace

fastrender::fastrender(int threads) : threads(threads), margin(boundmargin(threads)) {
  job.frame = orbitframe{res, ims, FRAMESIZE, results.get(), openzr.get(), openzi.get()};
}

std::int32_t boundmargin(int threads) { return std::max(150, 35 * threads); }

void renderframefast(renderstate& state, graphics& g, fastrender& work, double a, double b, double r,
                     std::uint8_t pane) {
  const modelscope model;
  const std::int32_t bound = orbitbound(state.itercap, work.margin);
  const bool takeover = crewof(work).started() && work.ahead.startedfor(a, b, r, bound);
  if (!takeover) {
    // An ahead round for another view or cap is of no use: let it end.
    joinround(work);
    frameaxes(a, b, r, work.res, work.ims);
  }
  work.ahead.bound = -1;

  if (state.skipinterior != 0)
    interiorskipmask(g, work.skipped.get());
  else
    std::fill_n(work.skipped.get(), FRAMEPIXELS, std::uint8_t{0});

  if (takeover) {
    // The late pixels go to a round of their own.
    const std::size_t late = leftoutpixels(work);
    joinround(work);
    if (late != 0) runround(work, work.pending.get(), late, bound, false);
    if (work.statistics != nullptr) work.statistics->latepixels += static_cast<std::int64_t>(late);
  } else {
    runround(work, nullptr, FRAMEPIXELS, bound, false, work.skipped.get());
  }

  if (work.statistics != nullptr)
    replayframe<true>(state, g, work, pane);
  else
    replayframe<false>(state, g, work, pane);
}

void renderahead(const renderstate& state, const graphics& g, fastrender& work, double a, double b, double r,
                 bool skip) {
  const modelscope model;
  joinround(work);
  frameaxes(a, b, r, work.res, work.ims);
  if (skip)
    speculativeskipmask(g, work.ahead.skipped.get());
  else
    std::fill_n(work.ahead.skipped.get(), FRAMEPIXELS, std::uint8_t{0});
  work.ahead.a = a;
  work.ahead.b = b;
  work.ahead.r = r;
  work.ahead.bound = orbitbound(state.itercap, work.margin);
  startround(work, nullptr, FRAMEPIXELS, work.ahead.bound, false, work.ahead.skipped.get());
}

}  // namespace zoomqt
