// Progress points: the places in the drawing where the screen shows one step
// of the work as the system draws it. Whoever watches the drawing (a pacer
// that spreads a run over wall time, a shared screen that publishes the
// picture) is told there; nothing happens when nobody watches.
#pragma once

#include <cstdint>

namespace zoomqt {

enum class progresspoint : std::uint8_t {
  label,           // the frame label drawn
  rendercolumn,    // one column of the frame drawn into the current frame pane
  repair,          // the repair pass done
  residualcolumn,  // one column of the residual drawn, with its histogram dots
  codedblock,      // one 32 x 32 block coded and marked
  copy,            // the frame copied into the previous frame pane
  zoom,            // the next frame's prediction drawn
  frameend,        // the frame finished, the next frame's prediction drawn
};

class drawwatcher {
 public:
  virtual ~drawwatcher() = default;
  virtual void progress(progresspoint where) = 0;
};

}  // namespace zoomqt
