// The run, with its renderer's statistics taken at every frame's end.
#include "zoomfigures.h"

#include <stdexcept>

#include "app/frameends.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "files/nowherefilesystem.h"
#include "render/renderstatistics.h"

namespace zoomqt {

// The renderer's counters run on through the whole zoom, so each frame's figures are the counters
// less their copy from the frame before. Counts of 100 and then 250 iterations give frames of 100
// and 150.
std::vector<zoomframefigures> runzoomfigures() {
  zoomrun run;
  run.coding.files = &nowherefilesystem();
  renderstatistics counted;
  run.fastwork.statistics = &counted;
  setupscreen(run.screen);
  std::vector<zoomframefigures> figures;
  renderstatistics before;  // the counts at the end of the frame before
  double radius = STARTRADIUS;
  // The callback holds references to the locals above. They are declared before watch and so are
  // destroyed after it.
  const frameends watch(run.screen, [&](int k) {
    zoomframefigures f;
    f.number = k + 1;
    f.centrereal = CENTREREAL;
    f.centreimaginary = CENTREIMAGINARY;
    f.width = 2 * radius;
    f.itercap = run.render.itercap;
    f.maxescape = run.render.maxescape;
    f.iterations = static_cast<std::uint64_t>(counted.iterations - before.iterations);
    f.givenup = static_cast<int>(counted.givenup - before.givenup);
    f.skipped = static_cast<int>(counted.skipped - before.skipped);
    figures.push_back(f);
    before = counted;
    // Halved only after the width is recorded: the first frame is 2 x STARTRADIUS wide, the second
    // STARTRADIUS.
    radius /= 2.0;
  });
  if (zoomsequence(run) != 0) throw std::runtime_error("the zoom's run did not end normally");
  // A short or long list would put figures beside the wrong frames, so it is refused.
  if (figures.size() != static_cast<std::size_t>(FRAMECOUNT)) throw std::runtime_error("the zoom's run missed a frame");
  return figures;
}

}  // namespace zoomqt
