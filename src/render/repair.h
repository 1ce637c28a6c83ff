// Repair of isolated black pixels of the current frame from the prediction.
#pragma once

#include "display/graphics.h"

namespace zoomqt {

// Over the whole pane area of the current frame pane: a black pixel whose
// four neighbours are all non-black takes the prediction's value there, if
// that is not black. Neighbours outside the pane area read 0, so the outer
// edge is never filled.
void repairframe(graphics& g);

// The same repair a row at a time over the framebuffer: the same screen.
void repairframefast(graphics& g);

}  // namespace zoomqt
