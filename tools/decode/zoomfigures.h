// The zoom's own figures, frame by frame: where each frame looks, how wide,
// the iteration cap at its end, the iterations its render spent and the
// points it gave up as inside the set. They are not in the files, which
// keep pixels only; they are the true zoom's, from a run of the model here,
// whatever files a directory holds:
//
// 1. The whole zoom runs once as zoomqt runs it (the fast renderer, its
//    files discarded), and at the end of every frame the screen and the
//    renderer's state are kept: what frame k + 1 starts from.
// 2. Every frame's render is then replayed by the literal scan of
//    renderframe from that start, counting each iteration of the model and
//    each point given up; the frames are independent then and are replayed
//    on all cores. The replayed cap must end where the run's did, frame by
//    frame (the replay's own check).
//
// Neither step touches the run's own code: nothing is counted in zoomqt's
// hot path. The replay costs about what zoomqt-reference's render does, in
// processor time (20 to 25 s), spread over the cores.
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

// The 44 frames' figures, by the two steps above; threads: how many replay
// at once (0: one per core).
std::vector<zoomframefigures> runzoomfigures(int threads = 0);

// Where the decoder's --stats and --json take the zoom's figures from: a
// run of the model, or (in tests) figures given.
using zoomfiguresource = std::function<std::vector<zoomframefigures>()>;

}  // namespace zoomqt
