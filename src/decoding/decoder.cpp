// Replays the coder's screen from its files.
#include "decoding/decoder.h"

#include "coding/codingstage.h"
#include "coding/residual.h"
#include "decoding/blockreader.h"

namespace zoomqt {

namespace {

class residualwriter final : public leafsink {
 public:
  explicit residualwriter(graphics& g) : g(g) {}
  void leaf(int x, int y, std::uint8_t v) override {
    putpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), v, RESIDUALPANE);
  }

 private:
  graphics& g;
};

// Takes screen coordinates, not pane ones. The prediction pane starts at (700, 100), so screen
// point (891, 291) is its last pixel and (892, 291) is outside.
bool inframearea(int sx, int sy, std::uint8_t pane) {
  const int x = sx - paneoriginx(pane), y = sy - paneoriginy(pane);
  return x >= 0 && x < FRAMESIZE && y >= 0 && y < FRAMESIZE;
}

// The dots the coming residual pass will draw into the frame areas of the
// current frame pane and the prediction pane, counted on a copy of the histogram.
std::uint32_t dotsinframeareas(residualstate counts, const graphics& g) {
  std::uint32_t dots = 0;
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::uint8_t d = getpanepixel(g, x, y, RESIDUALPANE);
      if (d == 0) continue;
      // The count goes up before the dot is placed, so a value's first occurrence is plotted at
      // count 1.
      const int sx = histogramx(++counts.histogram[d]), sy = histogramy(d);
      if (inframearea(sx, sy, CURRENTPANE) || inframearea(sx, sy, PREDICTIONPANE)) ++dots;
    }
  return dots;
}

// Runs after frame 0 too, because frame 1 needs a prediction already standing in its pane.
void endframe(graphics& g, decodedrun& run) {
  run.frames.push_back(getpaneframe(g, CURRENTPANE));
  copypane(g, CURRENTPANE, PREVIOUSPANE);
  zoompane(g, CURRENTPANE, PREDICTIONPANE);
}

}  // namespace

decodedrun decoderun(const runfiles& files) {
  decodedrun run;
  checkresult check = checkrun(files);
  if (check.problem) {
    run.problem = std::move(check.problem);
    return run;
  }
  run.figures = std::move(check.figures);

  graphics g;
  openscreen(g);
  residualstate residual;  // the histogram as startcoding leaves it
  // The key frame file is stored column by column: point (1, 0) is byte 192, while framepixels
  // keeps it at index 1.
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y)
      putpanepixel(g, x, y, keyframebyte(files.keyframe[x * FRAMESIZE + y], x, y), CURRENTPANE);
  // Frame 0 has no residual pass; its 0 keeps framedots in step with frames.
  run.framedots.push_back(0);
  endframe(g, run);

  for (int frame = 1; frame <= CODEDFRAMES; ++frame) {
    // readblock reports only non-zero residuals, so without this clearing the previous frame's
    // values would remain wherever this one has a zero.
    for (std::int16_t x = 0; x < FRAMESIZE; ++x)
      for (std::int16_t y = 0; y < FRAMESIZE; ++y) putpanepixel(g, x, y, 0, RESIDUALPANE);
    bitreader r(files.stream, run.figures[frame].offset);
    residualwriter writer(g);
    for (int block = 0; block < BLOCKSPERFRAME; ++block)
      readblock(r, blockx(block), blocky(block), writer);  // checked above
    // Must precede restorepane, which draws over the screen: the count needs the residuals as just
    // read and the histogram as earlier frames left it.
    run.framedots.push_back(dotsinframeareas(residual, g));
    restorepane(residual, g, RESIDUALPANE, PREDICTIONPANE, CURRENTPANE);
    endframe(g, run);
  }
  return run;
}

}  // namespace zoomqt
