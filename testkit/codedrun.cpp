// Coder runs with their files in memory and their frames captured.
#include "testkit/codedrun.h"

#include <fstream>
#include <stdexcept>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "coding/codingstage.h"
#include "display/pane.h"
#include "app/frameends.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {

namespace {

// Builds the record of a coder run by two routes: codeframes feeds its caller's pixels through the
// coding stage and the pane steps, while runzoom drives zoomsequence itself. Both let the coder
// write into a memory file system, save the current pane and the histogram at each frame's end,
// and copy the three files out once the run has ended. The last two functions need only that
// record.
void takefiles(codedrun& run, testkit::memoryfilesystem& files) {
  run.stream = files.contents(STREAMFILE);
  run.keyframe = files.contents(KEYFRAMEFILE);
  run.sizes = files.contents(SIZEFILE);
}

}  // namespace

codedrun codeframes(const std::function<std::uint8_t(int frame, int x, int y)>& rendered) {
  testkit::memoryfilesystem files;
  codingstage coding;
  coding.files = &files;
  graphics g;
  setupscreen(g);
  codedrun run;
  startcoding(coding);
  for (int k = 0; k < FRAMECOUNT; ++k) {
    for (std::int16_t x = 0; x < FRAMESIZE; ++x)
      for (std::int16_t y = 0; y < FRAMESIZE; ++y) putpanepixel(g, x, y, rendered(k, x, y), CURRENTPANE);
    if (k == 0) codekeyframe(coding, g);
    if (k >= 1) coderesidual(coding, g);
    // Copy and zoom come after the coding, so while frame k is coded the previous and prediction
    // panes still hold what frame k - 1 left there.
    copypane(g, CURRENTPANE, PREVIOUSPANE);
    zoompane(g, CURRENTPANE, PREDICTIONPANE);
    if (k >= 1) recordframelength(coding);
    run.frames.push_back(getpaneframe(g, CURRENTPANE));
    run.counts.push_back(coding.residual);
  }
  finishcoding(coding);
  takefiles(run, files);
  return run;
}

codedrun runzoom() {
  testkit::memoryfilesystem files;
  zoomrun zoom;
  zoom.coding.files = &files;
  codedrun run;
  setupscreen(zoom.screen);
  // The callback refers to zoom and run, which are declared before it and so outlive it.
  const frameends watch(zoom.screen, [&](int) {
    run.frames.push_back(getpaneframe(zoom.screen, CURRENTPANE));
    run.counts.push_back(zoom.coding.residual);
  });
  if (zoomsequence(zoom) != 0) throw std::runtime_error("the zoom did not end normally");
  takefiles(run, files);
  return run;
}

std::vector<std::uint32_t> framedotsfromcounts(const codedrun& run) {
  const auto inframearea = [](int sx, int sy, std::uint8_t pane) {
    const int x = sx - paneoriginx(pane), y = sy - paneoriginy(pane);
    return x >= 0 && x < FRAMESIZE && y >= 0 && y < FRAMESIZE;
  };
  std::vector<std::uint32_t> dots(run.counts.size(), 0);
  for (std::size_t k = 1; k < run.counts.size(); ++k)
    for (int d = 1; d < 256; ++d) {
      std::uint16_t count = run.counts[k - 1].histogram[d];
      // The 16-bit cast keeps the difference right across a wrap: from 65534 to 1 it gives 3, and
      // the loop then visits counts 65535, 0 and 1.
      const auto drawn = static_cast<std::uint16_t>(run.counts[k].histogram[d] - count);  // counters wrap
      for (int i = 0; i < drawn; ++i) {
        ++count;
        const int sx = histogramx(count), sy = histogramy(static_cast<std::uint8_t>(d));
        if (inframearea(sx, sy, CURRENTPANE) || inframearea(sx, sy, PREDICTIONPANE)) ++dots[k];
      }
    }
  return dots;
}

void writefiles(const codedrun& run, const std::filesystem::path& dir) {
  for (const auto& [name, bytes] :
       {std::pair{STREAMFILE, &run.stream}, std::pair{KEYFRAMEFILE, &run.keyframe}, std::pair{SIZEFILE, &run.sizes}}) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // A failed open or write leaves the stream failed, so this one test covers them as well as the
    // flush.
    if (!out.flush()) throw std::runtime_error("cannot write " + (dir / name).string());
  }
}

}  // namespace zoomqt
