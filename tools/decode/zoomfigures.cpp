// The run, kept at every frame's end, then the frames' renders replayed by
// the literal scan.
#include "zoomfigures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "app/frameends.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "files/nowherefilesystem.h"
#include "render/escapetime.h"
#include "render/fpenvironment.h"

namespace zoomqt {

namespace {

// What frame k starts from: the screen and the renderer's state at the end
// of frame k - 1 (set-up's screen and the first state for frame 0).
struct framestart {
  std::vector<std::uint8_t> screen;
  renderstate state;
};

std::vector<framestart> runandkeepstarts(std::vector<renderstate>& ends) {
  zoomrun run;
  run.coding.files = &nowherefilesystem();
  setupscreen(run.screen);
  std::vector<framestart> starts;
  const auto keep = [&starts](const zoomrun& r) {
    starts.push_back({{r.screen.pixels, r.screen.pixels + SCREENWIDTH * SCREENHEIGHT}, r.render});
  };
  keep(run);
  const frameends watch(run.screen, [&](int) {
    ends.push_back(run.render);
    keep(run);
  });
  if (zoomsequence(run) != 0) throw std::runtime_error("the zoom's run did not end normally");
  starts.pop_back();  // the end of the last frame starts nothing
  return starts;
}

// renderframe's scan of frame k over the screen g holds (the prediction
// the skip reads), with escapecount's loop counting its iterations; the
// cap rises as escapecount raises it.
zoomframefigures replayframe(graphics& g, const framestart& start, int k, double radius) {
  const modelscope model;
  renderstate state = start.state;
  // The skip is switched on after frame 1's render, as the frame loop does.
  state.skipinterior = k >= 2 ? 1 : 0;
  zoomframefigures f;
  f.number = k + 1;
  f.centrereal = CENTREREAL;
  f.centreimaginary = CENTREIMAGINARY;
  f.width = 2 * radius;
  double im = todouble(extended(CENTREIMAGINARY) - radius);
  const double re0 = todouble(extended(CENTREREAL) - radius);
  const double step = todouble(extended(2.0) * radius / extended(192.0));
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    double re = re0;
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      if (state.skipinterior != 0 && interiorskip(g, x, y)) {
        ++f.skipped;
      } else {
        double zr = 0.0, zi = 0.0;
        std::int16_t n = 0;
        for (;;) {
          ++n;
          if (n >= state.itercap) {
            ++f.givenup;
            break;
          }
          iteratestep(zr, zi, re, im);
          ++f.iterations;
          if (escaped(zr, zi)) {
            if (n > state.maxescape) raisecap(state, g, n);
            break;
          }
        }
      }
      re = todouble(extended(step) + re);
    }
    im = todouble(extended(step) + im);
  }
  f.itercap = state.itercap;
  f.maxescape = state.maxescape;
  return f;
}

}  // namespace

std::vector<zoomframefigures> runzoomfigures(int threads) {
  std::vector<renderstate> ends;
  const std::vector<framestart> starts = runandkeepstarts(ends);
  if (starts.size() != static_cast<std::size_t>(FRAMECOUNT) || ends.size() != starts.size())
    throw std::runtime_error("the zoom's run missed a frame");
  std::vector<double> radius(FRAMECOUNT);
  double r = STARTRADIUS;
  for (double& each : radius) {
    each = r;
    r /= 2.0;
  }
  std::vector<zoomframefigures> figures(FRAMECOUNT);
  // The deep frames cost most: they go first, so that no core waits long at the end.
  std::atomic<int> next{FRAMECOUNT - 1};
  const auto work = [&] {
    graphics g;
    setupscreen(g);
    for (int k; (k = next.fetch_sub(1)) >= 0;) {
      std::copy(starts[k].screen.begin(), starts[k].screen.end(), g.pixels);
      figures[k] = replayframe(g, starts[k], k, radius[k]);
    }
  };
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min(threads, FRAMECOUNT);
  std::vector<std::thread> crew;
  for (int t = 1; t < threads; ++t) crew.emplace_back(work);
  work();
  for (std::thread& t : crew) t.join();
  for (int k = 0; k < FRAMECOUNT; ++k)
    if (figures[k].itercap != ends[k].itercap || figures[k].maxescape != ends[k].maxescape)
      throw std::runtime_error("the replay of frame " + std::to_string(k + 1) + " ended with another cap than the run");
  return figures;
}

}  // namespace zoomqt
