// The real zoom's screens right after each frame's render, taken by a watcher
// of the run at the frame's last render column.
#include "testkit/renderedscreens.h"

#include <algorithm>
#include <stdexcept>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt::testkit {

namespace {

// Takes the screen at the last render column of every frame.
class aftertherender final : public drawwatcher {
 public:
  explicit aftertherender(const zoomrun& r) : run(r) {}
  void progress(progresspoint where) override {
    if (where == progresspoint::label) columns = 0;
    if (where != progresspoint::rendercolumn || ++columns != FRAMESIZE) return;
    const std::uint8_t* p = run.screen.pixels;
    screens.push_back({static_cast<int>(screens.size()), {p, p + SCREENWIDTH * SCREENHEIGHT}, run.coding.residual,
                       run.coding.writer});
  }
  std::vector<renderedscreen> screens;

 private:
  const zoomrun& run;
  int columns = 0;
};

}  // namespace

std::vector<renderedscreen> renderedscreens() {
  memoryfilesystem files;
  zoomrun run;
  run.coding.files = &files;
  setupscreen(run.screen);
  aftertherender watcher(run);
  run.screen.watcher = &watcher;
  if (zoomsequence(run) != 0) throw std::runtime_error("the zoom did not end normally");
  if (watcher.screens.size() != static_cast<std::size_t>(FRAMECOUNT)) throw std::runtime_error("a frame was missed");
  return std::move(watcher.screens);
}

void showscreen(graphics& g, const std::vector<std::uint8_t>& pixels) {
  if (!g.open || pixels.size() != static_cast<std::size_t>(SCREENWIDTH * SCREENHEIGHT))
    throw std::invalid_argument("not a whole screen");
  std::copy(pixels.begin(), pixels.end(), g.pixels);
}

}  // namespace zoomqt::testkit
