// The end of each frame of a run, watched the way the run shows its work,
// for tools that look at every frame of a run (the decoder's figures of the
// zoom) and for the tests: a watcher on the run's screen that passes every progress point on to the
// watcher that was there before it (the screen's publisher, a pacer) and
// then, at each frame's end, calls a function with the frame's number. So
// whatever the earlier watcher does at a frame's end (the shared screen
// fills the frame's slot) is done when the function looks at the screen.
#pragma once

#include <functional>
#include <utility>

#include "display/graphics.h"

namespace zoomqt {

class frameends final : public drawwatcher {
 public:
  // Watches screen until this is gone; atend(k) at the end of frame k.
  frameends(graphics& screen, std::function<void(int k)> atend)
      : screen(screen), next(screen.watcher), atend(std::move(atend)) {
    screen.watcher = this;
  }
  frameends(const frameends&) = delete;
  frameends& operator=(const frameends&) = delete;
  ~frameends() override { screen.watcher = next; }

  void progress(progresspoint where) override {
    if (next != nullptr) next->progress(where);
    if (where == progresspoint::frameend) atend(frames++);
  }

  int frames = 0;  // frame ends seen

 private:
  graphics& screen;
  drawwatcher* next;
  std::function<void(int k)> atend;
};

}  // namespace zoomqt
