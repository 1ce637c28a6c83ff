// Everything one run of the zoom owns: its screen, the renderer's state and
// the coding stage. A fresh zoomrun is a fresh program. Whoever watches the
// run watches its screen (graphics::watcher): every step of the drawing,
// down to the end of each frame, is a progress point there.
#pragma once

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
  // The fast renderer's threads and buffers: the thread count runthreadcount
  // gives when the run is made; the worker threads start at its first
  // round, so a run with the literal renderer starts none.
  fastrender fastwork;
};

}  // namespace zoomqt
