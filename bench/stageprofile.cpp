// Where a whole run's time goes on the thread that draws: whole runs of the
// zoom in memory with a watcher that times the steps between progress
// points, and the time that thread spent in the crew's rounds of iteration
// (the fast renderer's statistics, which also count the frames' iterations).
// Prints, per step, the median over the runs of its total over the frames;
// then the same totals for runs that nothing watches, and the whole of
// runs that nothing watches and that count nothing, as the programs run.
//
//   stage_profile [RUNS]     (default 5; OMP_NUM_THREADS sets the threads)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "render/renderstatistics.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

using clockused = std::chrono::steady_clock;

// The steps of a frame, by the progress point that ends them.
enum step { RENDERSTART, RENDERDRAW, REPAIR, RESIDUAL, CODING, COPY, ZOOM, FRAMEEND, LABEL, STEPS };
const char* const STEPNAMES[STEPS] = {
    "render up to its first column (skip mask, joining the ahead round)",
    "render: replaying the cap and drawing the columns (and any further round)",
    "next frame's ahead start, repair",
    "residual",
    "coding the blocks (frame 0: the key frame)",
    "copy",
    "zoom",
    "size entry, frame end",
    "label",
};

class steptimer : public drawwatcher {
 public:
  void progress(progresspoint where) override {
    const auto now = clockused::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    const bool firstcolumn = where == progresspoint::rendercolumn && previous_ != progresspoint::rendercolumn;
    totals[stepending(where, firstcolumn)] += ms;
    previous_ = where;
  }
  void begin() { last_ = clockused::now(); }
  double totals[STEPS] = {};

 private:
  step stepending(progresspoint where, bool firstcolumn) const {
    switch (where) {
      case progresspoint::label: return LABEL;
      case progresspoint::rendercolumn: return firstcolumn ? RENDERSTART : RENDERDRAW;
      case progresspoint::repair: return REPAIR;
      case progresspoint::residualcolumn: return RESIDUAL;
      case progresspoint::codedblock: return CODING;
      case progresspoint::copy: return previous_ == progresspoint::rendercolumn ? CODING : COPY;
      case progresspoint::zoom: return ZOOM;
      case progresspoint::frameend: return FRAMEEND;
    }
    return FRAMEEND;
  }
  clockused::time_point last_;
  progresspoint previous_ = progresspoint::frameend;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One whole run in memory, watched by timer unless it is null; adds its
// wall time and, unless joined is null, the time its thread spent in the
// iteration rounds (without it, the renderer is given no statistics).
bool timedrun(steptimer* timer, std::vector<double>& totals, std::vector<double>* joined) {
  testkit::memoryfilesystem memory;
  auto run = std::make_unique<zoomrun>();
  renderstatistics statistics;
  if (joined != nullptr) run->fastwork.statistics = &statistics;
  run->coding.files = &memory;
  setupscreen(run->screen);
  run->screen.watcher = timer;
  if (timer) timer->begin();
  const auto start = clockused::now();
  if (zoomsequence(*run) != 0) return false;
  totals.push_back(std::chrono::duration<double, std::milli>(clockused::now() - start).count());
  if (joined != nullptr) joined->push_back(static_cast<double>(statistics.roundnanoseconds) / 1e6);
  return true;
}

int profile(int runs) {
  std::vector<double> steps[STEPS], totals, joined, unwatchedtotals, unwatchedjoined, uncountedtotals;
  // Watched, unwatched and uncounted runs alternate, so that all see the same machine.
  for (int k = 0; k < runs; ++k) {
    steptimer timer;
    if (!timedrun(&timer, totals, &joined) || !timedrun(nullptr, unwatchedtotals, &unwatchedjoined) ||
        !timedrun(nullptr, uncountedtotals, nullptr))
      return 1;
    for (int s = 0; s < STEPS; ++s) steps[s].push_back(timer.totals[s]);
  }
  std::printf("threads %d, %d runs, medians in ms over the whole run (%d frames)\n", runthreadcount(), runs,
              FRAMECOUNT);
  for (int s = 0; s < STEPS; ++s) std::printf("%9.2f  %s\n", median(steps[s]), STEPNAMES[s]);
  std::vector<double> outside(runs);
  for (int k = 0; k < runs; ++k) outside[k] = totals[k] - joined[k];
  std::printf("%9.2f  whole zoomsequence\n", median(totals));
  std::printf("%9.2f  of it in the iteration rounds (own share and wait)\n", median(joined));
  std::printf("%9.2f  everything else on this thread\n", median(outside));
  // Without a watcher the passes that draw for one (the residual pane one
  // column at a time) take their direct forms, as a run without a screen
  // file does.
  for (int k = 0; k < runs; ++k) outside[k] = unwatchedtotals[k] - unwatchedjoined[k];
  std::printf("%9.2f  whole zoomsequence, unwatched\n", median(unwatchedtotals));
  std::printf("%9.2f  everything else on this thread, unwatched\n", median(outside));
  // Without statistics nothing is counted or timed, as in the programs' run.
  std::printf("%9.2f  whole zoomsequence, unwatched, nothing counted\n", median(uncountedtotals));
  return 0;
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::profile(argc > 1 ? std::atoi(argv[1]) : 5); }
