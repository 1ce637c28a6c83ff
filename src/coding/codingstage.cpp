// The coding stage's five steps and the three output files.
#include "coding/codingstage.h"

#include <filesystem>

#include "coding/quadtree.h"
#include "display/pane.h"
#include "files/outputcommit.h"

namespace zoomqt {

namespace {

// A failure anywhere leaves the names as they were: no temporary file stays.
template <typename Work>
void discardonfailure(codingstage& c, Work work) {
  try {
    work();
  } catch (const outputerror&) {
    c.stream.discard();
    c.sizes.discard();
    c.keyframe.discard();
    throw;
  }
}

// The key frame, column by column, into its temporary file; pixel (x, y)
// gives the current frame pane's value there.
template <typename pixelat>
void writekeyframe(outputfile& keyframe, filesystem& files, pendingoutputs* pending, pixelat pixel) {
  keyframe.open(files, KEYFRAMEFILE, pending);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    std::uint8_t mask = static_cast<std::uint8_t>(x);
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      keyframe.putbyte(pixel(x, y) ^ mask);
      ++mask;
    }
  }
  keyframe.finish();
}

}  // namespace

void startcoding(codingstage& c) {
  discardonfailure(c, [&c] {
    c.stream.open(*c.files, STREAMFILE, &c.pending);
    c.sizes.open(*c.files, SIZEFILE, &c.pending);
  });
  c.residual.histogram.fill(0);
}

void codekeyframe(codingstage& c, const graphics& g) {
  discardonfailure(c, [&c, &g] {
    writekeyframe(c.keyframe, *c.files, &c.pending,
                  [&g](std::int16_t x, std::int16_t y) { return getpanepixel(g, x, y, CURRENTPANE); });
  });
}

void codekeyframefast(codingstage& c, const graphics& g) {
  const std::uint8_t* frame = panerow(g, CURRENTPANE, 0);
  discardonfailure(c, [&c, frame] {
    writekeyframe(c.keyframe, *c.files, &c.pending, [frame](int x, int y) { return frame[y * SCREENWIDTH + x]; });
  });
}

void coderesidual(codingstage& c, graphics& g) {
  residualpane(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  discardonfailure(c, [&c, &g] { codeframe(c.writer, g, c.stream); });
}

void coderesidualfast(codingstage& c, graphics& g) {
  residualpanefast(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  discardonfailure(c, [&c, &g] { codeframefast(c.writer, g, c.stream); });
}

void recordframelength(codingstage& c) {
  discardonfailure(c, [&c] {
    const std::uint32_t n = putbit(c.writer, c.stream, BITFLUSH);
    const unsigned char entry[2] = {static_cast<unsigned char>(n & 255), static_cast<unsigned char>((n >> 8) & 255)};
    c.sizes.write(entry, 2);
    putbit(c.writer, c.stream, BITRESET);
  });
}

void finishcoding(codingstage& c) {
  discardonfailure(c, [&c] {
    c.stream.finish();
    c.sizes.finish();
    outputfile* const files[] = {&c.stream, &c.keyframe, &c.sizes};
    commitoutputs(*c.files, files, &c.pending, JOURNALFILE);
  });
}

recovery recoverrun(filesystem& files, const std::string& dir, repairer who, pendingoutputs* pending) {
  // The names as the run gives them in its own directory, so that its
  // journal's entries match them.
  const auto in = [&dir](const char* name) {
    return dir == "." ? std::string(name) : (std::filesystem::path(dir) / name).string();
  };
  return recoveroutputs(files, {in(STREAMFILE), in(KEYFRAMEFILE), in(SIZEFILE)}, in(JOURNALFILE), who, pending);
}

}  // namespace zoomqt
