// Everything one run of the zoom owns: its screen, the renderer's state and
// the coding stage. A fresh zoomrun is a fresh program.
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
  fastrender fastwork;
};

}  // namespace zoomqt
