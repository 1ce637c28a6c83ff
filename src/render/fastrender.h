// The parallel frame renderer: the same frames as renderframe
// (render/escapetime.h), bit for bit, with the iterations spread over all
// threads and the cap resolved afterwards in scan order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "display/graphics.h"
#include "render/escapetime.h"
#include "render/orbit.h"
#include "render/renderstate.h"
#include "render/renderstatistics.h"
#include "render/threadpool.h"
#include "runcounts.h"

namespace zoomqt {

// The count orbits are iterated to while the cap is K: K - 1 and a margin
// for the cap's rise before their turn. Every iteration past the cap at a
// pixel's turn is wasted, and every rise past the margin costs a further
// round for the orbits still open. A round costs more the more threads
// share it (the wake-up, the wait for the last one), so the margin grows
// with the crew.
std::int32_t boundmargin(int threads);
inline std::int32_t orbitbound(std::int16_t itercap, std::int32_t margin) { return itercap - 1 + margin; }

// Whether the replay cannot yet answer at a pixel's turn with the cap at
// cap, from its orbit's result: the orbit is still open after n iterations
// where escapecount would go on to cap - 1. Then it must be iterated
// further first. (An escaped or captive orbit is decided at any cap, and so
// is an open one that reached cap - 1: escapecount gives it up.)
inline constexpr bool undecided(orbitresult r, std::int32_t cap) {
  // Both tests always made: a short circuit is a branch a pixel, and the
  // replay's runs of pixels are formed a vector lane a pixel.
  const bool open = resultstate(r) == orbitstate::open, shortofcap = resultcount(r) < cap - 1;
  return open & shortofcap;
}

// A frame's worth of values, in scan order, left unwritten when made: each
// page is first touched by the thread that fills it (the workers, for the
// orbits' results), and a run that never renders with the fast renderer
// touches none. Every entry is written before it is read.
template <class T>
using framebuffer = std::unique_ptr<T[]>;
template <class T>
framebuffer<T> makeframebuffer() {
  // new T[n] default-initialises, as make_unique_for_overwrite does, which
  // the WebAssembly build's C++ library lacks.
  return framebuffer<T>(new T[FRAMEPIXELS]);
}

// The round started ahead for the next frame (renderahead): the view and
// first bound it iterates by, and the pixels its guess of the skip leaves
// out.
struct aheadround {
  double a = 0, b = 0, r = 0;
  std::int32_t bound = -1;  // -1: none started, or taken over
  // Its queue's mask, read by the workers while the frame's own mask is
  // formed in fastrender::skipped.
  framebuffer<std::uint8_t> skipped = makeframebuffer<std::uint8_t>();
  bool startedfor(double va, double vb, double vr, std::int32_t vbound) const {
    return bound == vbound && a == va && b == vb && r == vr;
  }
};

// What the fast renderer keeps between frames: its kernel, its crew of
// threads and its buffers, sized once, so nothing is allocated during the
// run after its first round.
struct fastrender {
  // threads counts the thread that renders; the crew's threads start at the
  // first round.
  explicit fastrender(int threads = runthreadcount());
  fastrender(const fastrender&) = delete;
  fastrender& operator=(const fastrender&) = delete;

  const int threads;
  const std::int32_t margin;  // boundmargin(threads)
  orbitkernel kernel = bestorbitkernel();
  // Counted into where given (benchmarks, tests, the decoder's figures of
  // the zoom); null: nothing is counted.
  renderstatistics* statistics = nullptr;
  // The frame's points, as renderframe's accumulators reach them.
  double res[FRAMESIZE] = {}, ims[FRAMESIZE] = {};
  framebuffer<orbitresult> results = makeframebuffer<orbitresult>();
  framebuffer<double> openzr = makeframebuffer<double>(), openzi = makeframebuffer<double>();
  framebuffer<std::uint8_t> skipped = makeframebuffer<std::uint8_t>();
  framebuffer<std::int32_t> pending = makeframebuffer<std::int32_t>();  // the list of a later round
  framebuffer<std::uint8_t> colours = makeframebuffer<std::uint8_t>();  // the frame, unwatched
  aheadround ahead;
  orbitjob job;
  // Last: stopped first, once a round in flight is done. A run that renders
  // with renderframe alone never starts it.
  std::optional<threadpool> crew;
};

// renderframe's frame, state changes and marker points, drawn in its order:
// pixel by pixel in scan order, each marker point just before the pixel
// whose escape raised the cap, a progress point after each column. Takes
// over the ahead round when it was started for this view and cap.
void renderframefast(renderstate& state, graphics& g, fastrender& work, double a, double b, double r,
                     std::uint8_t pane);

// Starts iterating the next frame, view (a, b, r), on the worker threads and
// returns at once; call it right after renderframefast. It iterates at the
// cap the run has now, which no step before the next render changes, and,
// when skip is set, leaves out the pixels speculativeskipmask skips over the
// frame just rendered. renderframefast iterates whatever the true skip needs
// that this left out.
void renderahead(const renderstate& state, const graphics& g, fastrender& work, double a, double b, double r,
                 bool skip);

}  // namespace zoomqt
