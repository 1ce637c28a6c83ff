// The frame loop. The order of its steps decides what every later step reads
// from the screen, down to the bytes of the output files.
#include "app/zoomsequence.h"

#include <cstdio>

#include "display/pane.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/fpenvironment.h"
#include "render/repair.h"

namespace zoomqt {

void advanceframelabel(char (&framelabel)[3]) {
  if (framelabel[1] == '9') {
    framelabel[1] = '0';
    ++framelabel[0];
  } else {
    ++framelabel[1];
  }
}

namespace {

// Frame k, and with the fast renderer the start of frame k + 1's iteration
// on the other threads, which goes on while this thread repairs, codes,
// copies and zooms frame k. Frame k + 1 is the first with the interior skip
// when k is 1.
void renderthisframe(zoomrun& run, double radius, std::int16_t k, int framecount) {
  if (run.form == renderform::reference) {
    renderframe(run.render, run.screen, CENTREREAL, CENTREIMAGINARY, radius, CURRENTPANE);
    return;
  }
  renderframefast(run.render, run.screen, run.fastwork, CENTREREAL, CENTREIMAGINARY, radius, CURRENTPANE);
  if (k + 1 < framecount)
    renderahead(run.render, run.screen, run.fastwork, CENTREREAL, CENTREIMAGINARY, radius / 2.0, k >= 1);
}

// The passes over the screen besides the render, in one form or the other:
// their literal forms for the reference program, the direct ones otherwise.
// Both leave the same screen at every progress point and the same files.
struct framepasses {
  void (*keyframe)(codingstage&, const graphics&);
  void (*repair)(graphics&);
  void (*code)(codingstage&, graphics&);
  void (*copy)(graphics&, std::uint8_t src, std::uint8_t dst);
  void (*zoom)(graphics&, std::uint8_t src, std::uint8_t dst);
};

constexpr framepasses LITERALPASSES{codekeyframe, repairframe, coderesidual, copypane, zoompane};
constexpr framepasses DIRECTPASSES{codekeyframefast, repairframefast, coderesidualfast, copypanefast, zoompanefast};

void runframes(zoomrun& run, int framecount) {
  graphics& g = run.screen;
  const framepasses& passes = run.form == renderform::reference ? LITERALPASSES : DIRECTPASSES;
  char framelabel[3] = {'0', '1', '\0'};
  startcoding(run.coding);
  double radius = STARTRADIUS;
  for (std::int16_t k = 0; k < framecount; ++k) {
    for (std::int16_t y = 0; y < 10; ++y)
      for (std::int16_t x = 0; x < 30; ++x) putpixel(g, x, y, 0);
    outtextxy(g, 0, 0, framelabel);
    drawprogress(g, progresspoint::label);
    advanceframelabel(framelabel);
    renderthisframe(run, radius, k, framecount);
    if (k == 0) passes.keyframe(run.coding, g);
    if (k >= 1) {
      run.render.skipinterior = 1;
      passes.repair(g);
      drawprogress(g, progresspoint::repair);
      passes.code(run.coding, g);
    }
    radius /= 2.0;
    passes.copy(g, CURRENTPANE, PREVIOUSPANE);
    drawprogress(g, progresspoint::copy);
    passes.zoom(g, CURRENTPANE, PREDICTIONPANE);
    drawprogress(g, progresspoint::zoom);
    if (k >= 1) recordframelength(run.coding);
    drawprogress(g, progresspoint::frameend);
  }
  finishcoding(run.coding);
}

}  // namespace

std::int16_t zoomsequence(zoomrun& run, int framecount) {
  const modelscope model;
  try {
    runframes(run, framecount);
    return 0;
  } catch (const outputerror& e) {
    std::fprintf(stderr, "zoomqt: %s\n", e.what());
    return -1;
  }
}

}  // namespace zoomqt
