// The zoom's own figures, frame by frame: where each frame looks, how wide,
// the iteration cap at its end, the iterations its render spent and the
// points it gave up as inside the set. They are not in the files, which
// keep pixels only; they are the true zoom's, from a run of the model here,
// whatever files a directory holds.
//
// The whole zoom runs once as zoomqt runs it (the fast renderer on all
// cores, its files discarded), with the renderer's statistics given: its
// replay of each frame's cap counts what escapecount's loop spends there
// (render/renderstatistics.h), so the figures are the literal program's
// without its scan. At every frame's end the cap and the counts so far are
// taken; a frame's figures are the difference from the frame before.
// That costs about what a run of zoomqt does; zoomqt's own run counts
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zoomqt {

struct zoomframefigures {
  int number = 0;                                 // 1..44, as the screen's label
  double centrereal = 0, centreimaginary = 0;     // the view's centre
  double width = 0;                               // the view's width, twice its radius
  int itercap = 0;                                // the iteration cap at the frame's end
  int maxescape = 0;                              // the highest escape count so far
  std::uint64_t iterations = 0;                   // iterations of z <- z^2 + c in the frame's render
  int givenup = 0;                                // points that reached the cap: drawn black
  int skipped = 0;                                // points the interior skip left black unasked
  bool operator==(const zoomframefigures&) const = default;
};

// The 44 frames' figures, from the run above (the renderer's threads as
// zoomqt takes them: OMP_NUM_THREADS, else every processor it may run on).
std::vector<zoomframefigures> runzoomfigures();

// Where the decoder's --stats and --json take the zoom's figures from: a
// run of the model, or (in tests) figures given.
using zoomfiguresource = std::function<std::vector<zoomframefigures>()>;

}  // namespace zoomqt
