// The parallel frame renderer: the same frames as renderframe
// (render/escapetime.h), bit for bit, with the iterations spread over all
// threads and the cap resolved afterwards in scan order.
#pragma once

#include <cstdint>
#include <vector>

#include "display/graphics.h"
#include "display/pane.h"
#include "render/orbit.h"
#include "render/renderstate.h"
#include "render/threadpool.h"

namespace zoomqt {

inline constexpr int FRAMEPIXELS = FRAMESIZE * FRAMESIZE;

// Pixel (x, y) of the frame is entry x * FRAMESIZE + y: scan order.
inline constexpr int pixelindex(int x, int y) { return x * FRAMESIZE + y; }

// What the fast renderer keeps between frames: its kernel, its threads
// (started here, for the whole run) and its buffers, all sized once, so
// nothing is allocated during the run.
struct fastrender {
  fastrender();
  fastrender(const fastrender&) = delete;
  fastrender& operator=(const fastrender&) = delete;

  orbitkernel kernel = bestorbitkernel();
  // The frame's points, as renderframe's accumulators reach them.
  double res[FRAMESIZE] = {}, ims[FRAMESIZE] = {};
  std::vector<orbitresult> results = std::vector<orbitresult>(FRAMEPIXELS);
  std::vector<double> openzr = std::vector<double>(FRAMEPIXELS), openzi = std::vector<double>(FRAMEPIXELS);
  std::vector<std::uint8_t> skipped = std::vector<std::uint8_t>(FRAMEPIXELS);
  // The pixels the ahead round leaves out: its queue's mask, read by the
  // workers while the frame's own mask is formed in skipped.
  std::vector<std::uint8_t> aheadskipped = std::vector<std::uint8_t>(FRAMEPIXELS);
  std::vector<std::int32_t> pending = std::vector<std::int32_t>(FRAMEPIXELS);  // the list of a later round
  std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(FRAMEPIXELS);  // the frame, scan order, unwatched
  // The view and first bound the ahead round was started for.
  double aheada = 0, aheadb = 0, aheadr = 0;
  std::int32_t aheadbound = -1;
  orbitjob job;
  std::int64_t extensions = 0;  // rounds of iteration beyond the first bound, over the run
  std::int64_t latepixels = 0;  // pixels the ahead round left out that the frame needed, over the run
  threadpool pool;              // last: stopped first, once a round in flight is done
};

// interiorskip for every pixel of the frame at once, from a separable
// 5 x 5 test over the prediction pane: skipped[pixelindex(x, y)] is 1 where
// the window around (x, y) is all 0.
void interiorskipmask(const graphics& g, std::uint8_t* skipped);

// The same test over the prediction the next frame would have if zoompane
// enlarged the current frame pane as it stands, with the rest of the
// prediction pane's area as the screen holds it now: the guess the ahead
// round iterates by.
void speculativeskipmask(const graphics& g, std::uint8_t* skipped);

// The points of the frame as renderframe's accumulators reach them: row y
// has real part res[y], column x imaginary part ims[x].
void frameaxes(double a, double b, double r, double* res, double* ims);

// The count orbits are iterated to while the cap is K: K - 1 and a margin
// for the cap's rise before their turn. Every iteration past the cap at a
// pixel's turn is wasted, and every rise past the margin costs a further
// round for the orbits still open; over the zoom, 150 wastes about 0.5 % of
// the iterations and takes about one further round a frame.
inline constexpr std::int32_t BOUNDMARGIN = 150;
std::int32_t orbitbound(std::int16_t itercap);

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
