// Everything one run of the zoom owns: its screen, the renderer's state and
// the coding stage. A fresh zoomrun is a fresh program.
#pragma once

#include <cstdint>
#include <functional>

#include "coding/codingstage.h"
#include "display/graphics.h"
#include "render/fastrender.h"
#include "render/renderstate.h"

namespace zoomqt {

// How the frames are rendered: the literal sequential renderframe, or the
// parallel renderer that gives the same frames.
enum class renderform { reference, fast };

struct zoomrun {
  graphics screen;
  renderstate render;
  codingstage coding;
  renderform form = renderform::fast;
  // The fast renderer's threads and buffers: the thread count OpenMP gives
  // when the run is made; the worker threads start at its first round, so a
  // run with the literal renderer starts none.
  fastrender fastwork;
  // Called at the end of each frame k (0..43), after the prediction for the
  // next frame is on the screen: a window onto the run for tools and tests.
  std::function<void(const zoomrun&, std::int16_t k)> afterframe;
};

}  // namespace zoomqt
