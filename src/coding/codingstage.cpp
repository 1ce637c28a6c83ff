// The five coding points and the three output files.
#include "coding/codingstage.h"

#include "coding/quadtree.h"
#include "display/pane.h"

namespace zoomqt {

void codingpointO(codingstage& c) {
  c.stream.open(*c.files, STREAMFILE);
  c.sizes.open(*c.files, SIZEFILE);
  c.residual.histogram.fill(0);
}

void codingpointA(codingstage& c, const graphics& g) {
  outputfile keyframe;
  keyframe.open(*c.files, KEYFRAMEFILE);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x) {
    std::uint8_t mask = static_cast<std::uint8_t>(x);
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      keyframe.putbyte(getpanepixel(g, x, y, CURRENTPANE) ^ mask);
      ++mask;
    }
  }
  keyframe.close();
}

void codingpointAfast(codingstage& c, const graphics& g) {
  outputfile keyframe;
  keyframe.open(*c.files, KEYFRAMEFILE);
  const std::uint8_t* frame = panerow(g, CURRENTPANE, 0);
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) keyframe.putbyte(keyframebyte(frame[y * SCREENWIDTH + x], x, y));
  keyframe.close();
}

void codingpointB(codingstage& c, graphics& g) {
  residualpane(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  codeframe(c.writer, g, c.stream);
}

void codingpointBfast(codingstage& c, graphics& g) {
  residualpanefast(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  codeframefast(c.writer, g, c.stream);
}

void codingpointC(codingstage& c) {
  const std::uint32_t n = putbit(c.writer, c.stream, BITFLUSH);
  const unsigned char entry[2] = {static_cast<unsigned char>(n & 255), static_cast<unsigned char>((n >> 8) & 255)};
  c.sizes.write(entry, 2);
  putbit(c.writer, c.stream, BITRESET);
}

void codingpointZ(codingstage& c) {
  c.stream.close();
  c.sizes.close();
}

}  // namespace zoomqt
