// Everything one run of the zoom owns: its screen, the renderer's state and
// the coding stage. A fresh zoomrun is a fresh program.
#pragma once

#include "coding/codingstage.h"
#include "display/graphics.h"
#include "render/renderstate.h"

namespace zoomqt {

struct zoomrun {
  graphics screen;
  renderstate render;
  codingstage coding;
};

}  // namespace zoomqt
