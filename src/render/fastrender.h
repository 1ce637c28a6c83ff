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

namespace zoomqt {

inline constexpr int FRAMEPIXELS = FRAMESIZE * FRAMESIZE;

// Pixel (x, y) of the frame is entry x * FRAMESIZE + y: scan order.
inline constexpr int pixelindex(int x, int y) { return x * FRAMESIZE + y; }

// What the fast renderer keeps between frames: its kernel and its buffers,
// all sized once, so nothing is allocated during the run.
struct fastrender {
  orbitkernel kernel = bestorbitkernel();
  std::vector<orbit> orbits = std::vector<orbit>(FRAMEPIXELS);
  std::vector<std::uint8_t> skipped = std::vector<std::uint8_t>(FRAMEPIXELS);
  std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(FRAMEPIXELS);
  std::vector<std::int32_t> active = std::vector<std::int32_t>(FRAMEPIXELS);
  std::vector<std::int32_t> pending = std::vector<std::int32_t>(FRAMEPIXELS);
  std::int64_t extensions = 0;  // rounds of iteration beyond the first bound, over the run
};

// interiorskip for every pixel of the frame at once, from a separable
// 5 x 5 test over the prediction pane: skipped[pixelindex(x, y)] is 1 where
// the window around (x, y) is all 0.
void interiorskipmask(const graphics& g, std::uint8_t* skipped);

// The points of the frame as renderframe's accumulators reach them: row y
// has real part res[y], column x imaginary part ims[x].
void frameaxes(double a, double b, double r, double* res, double* ims);

// The count orbits are iterated to while the cap is K: K - 1 and half as
// much again (at least 64 more), so that few are still open when the cap
// has risen by their turn.
std::int32_t orbitbound(std::int16_t itercap);

// renderframe's frame, state changes and marker points, in its order.
void renderframefast(renderstate& state, graphics& g, fastrender& work, double a, double b, double r,
                     std::uint8_t pane);

}  // namespace zoomqt
