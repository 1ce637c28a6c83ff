// Quadtree coding of the residual pane, read back from the screen at every
// level of the tree.
#include "coding/quadtree.h"

#include "display/pane.h"

namespace zoomqt {

namespace {

// Codes the residual pane block by block, using the screen itself as the only copy of the
// residuals. codeframe hands each block to codequad, which searches a quadrant, writes its flag
// and descends if anything was found, until putleaf writes a single pixel's value.
bool quadrantempty(const graphics& g, int x, int y, int side) {
  for (int dx = 0; dx < side; ++dx)
    for (int dy = 0; dy < side; ++dy)
      if (getpanepixel(g, static_cast<std::int16_t>(x + dx), static_cast<std::int16_t>(y + dy), RESIDUALPANE) != 0)
        return false;
  return true;
}

void putleaf(bitwriter& w, std::uint8_t v, outputfile& stream) {
  if (v == 1 || v == 255) {
    putbit(w, stream, 1);
    putbit(w, stream, v == 1 ? 1 : 0);
  } else if (v >= 2 && v <= 9) {
    putbit(w, stream, 0);
    putbit(w, stream, 1);
    putbits(w, static_cast<std::uint8_t>(v - 2), 3, stream);
  } else if (v >= 248) {
    putbit(w, stream, 0);
    putbit(w, stream, 0);
    // The sum wraps modulo 256: 248 gives 1 and 254 gives 7. The field is therefore never 0, which
    // leaves 000 free to announce the 8-bit form below.
    putbits(w, static_cast<std::uint8_t>(v + 9), 3, stream);
  } else {
    putbit(w, stream, 0);
    putbit(w, stream, 0);
    putbits(w, 0, 3, stream);
    putbits(w, v, 8, stream);
  }
}

}  // namespace

void codequad(bitwriter& w, graphics& g, std::int16_t x, std::int16_t y, std::int16_t size, outputfile& stream) {
  if (size == 1) {
    putleaf(w, getpanepixel(g, x, y, RESIDUALPANE), stream);
    // Painted only after the value is read. The mark is itself non-zero, so a search made after it
    // would find the quadrant occupied.
    putpanepixel(g, x, y, CODEDMARK, RESIDUALPANE);
    return;
  }
  const auto h = static_cast<std::int16_t>(size / 2);
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) {
      const auto sx = static_cast<std::int16_t>(x + qx * h), sy = static_cast<std::int16_t>(y + qy * h);
      if (quadrantempty(g, sx, sy, h)) {
        putbit(w, stream, 0);
      } else {
        putbit(w, stream, 1);
        codequad(w, g, sx, sy, h, stream);
      }
    }
}

void codeframe(bitwriter& w, graphics& g, outputfile& stream) {
  for (std::int16_t y = 0; y < FRAMESIZE; y += BLOCKSIZE)
    for (std::int16_t x = 0; x < FRAMESIZE; x += BLOCKSIZE) {
      codequad(w, g, x, y, BLOCKSIZE, stream);
      // Ends the block on a byte boundary, where readblock expects the next one to start.
      putbit(w, stream, BITFLUSH);
      drawprogress(g, progresspoint::codedblock);
    }
}

}  // namespace zoomqt
