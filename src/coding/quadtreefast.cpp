// The quadtree coder from one read of the residual pane.
//
// codeframe searches the pane again for every quadrant at every level. Here
// the frame's residuals are read once, with a pyramid over them: level 0
// marks each pixel whose residual is non-zero, and each level above marks,
// for every square of its side, whether any residual under it is non-zero
// (the OR of four squares of the level below). A quadrant's flag is then one look-up. The coder's marks
// never enter the pyramid, which is what codeframe guarantees by searching
// every square before painting any pixel of it. The bits are the same; they
// go out as whole code words through a bitpacker, and each block is marked
// on the screen before its progress point, as codeframe marks it.
#include <array>

#include "coding/bitpacker.h"
#include "coding/leafcode.h"
#include "coding/quadtree.h"
#include "display/pane.h"

namespace zoomqt {

namespace {

// A code word longer than a leaf's: the low length bits, the first written highest.
struct longword {
  std::uint64_t bits = 0;
  unsigned length = 0;
};

// Level l covers squares of side 2^l; level 5 has one entry per block.
constexpr int LEVELS = 6;

constexpr int levelside(int level) { return FRAMESIZE >> level; }
// Where each level starts in one array, level 0 first.
constexpr std::array<int, LEVELS + 1> levelstart = [] {
  std::array<int, LEVELS + 1> start{};
  for (int l = 0; l < LEVELS; ++l) start[l + 1] = start[l] + levelside(l) * levelside(l);
  return start;
}();

class residualpyramid {
 public:
  explicit residualpyramid(const graphics& g) {
    for (int y = 0; y < FRAMESIZE; ++y) {
      const std::uint8_t* row = panerow(g, RESIDUALPANE, y);
      for (int x = 0; x < FRAMESIZE; ++x) values[y * FRAMESIZE + x] = row[x];
    }
    for (int i = 0; i < FRAMEPIXELS; ++i) nonzero[i] = values[i] != 0;
    for (int l = 1; l < LEVELS; ++l) {
      const int side = levelside(l), below = side * 2;
      const std::uint8_t* from = &nonzero[levelstart[l - 1]];
      std::uint8_t* to = &nonzero[levelstart[l]];
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const std::uint8_t* b = from + 2 * y * below + 2 * x;
          to[y * side + x] = b[0] | b[1] | b[below] | b[below + 1];
        }
    }
  }
  std::uint8_t value(int x, int y) const { return values[y * FRAMESIZE + x]; }
  // Whether the square of side 2^level whose top-left pixel is (x, y) holds a non-zero residual.
  bool any(int level, int x, int y) const {
    return nonzero[levelstart[level] + (y >> level) * levelside(level) + (x >> level)] != 0;
  }

 private:
  std::array<std::uint8_t, FRAMEPIXELS> values{};
  std::array<std::uint8_t, levelstart[LEVELS]> nonzero{};
};

// The code of a 2 x 2 square as one word: its four pixels with their flags,
// at most 4 x 14 bits. An empty square gives four 0 flags.
longword squareof4(const residualpyramid& r, int x, int y) {
  const codeword c[4] = {flaggedpixelcodes[r.value(x, y)], flaggedpixelcodes[r.value(x + 1, y)],
                         flaggedpixelcodes[r.value(x, y + 1)], flaggedpixelcodes[r.value(x + 1, y + 1)]};
  longword word;
  for (const codeword& one : c) {
    word.bits = word.bits << one.length | one.bits;
    word.length += one.length;
  }
  return word;
}

// The code of the square of side 2^level at (x, y): its four quadrants'
// flags, each followed at once by that quadrant's own code. In a 4 x 4
// square each quadrant goes out as one word, flag and code, chosen without
// a branch: an empty quadrant's word is its 0 flag alone.
template <int level>
void codesquare(const residualpyramid& r, int x, int y, bitpacker& bits) {
  if constexpr (level == 2) {
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        const int sx = x + qx * 2, sy = y + qy * 2;
        const std::uint64_t found = r.any(1, sx, sy);
        const longword quadrant = squareof4(r, sx, sy);
        bits.put(found << quadrant.length | quadrant.bits, 1 + (quadrant.length & (0 - static_cast<unsigned>(found))));
      }
  } else {
    constexpr int h = 1 << (level - 1);
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        const int sx = x + qx * h, sy = y + qy * h;
        const bool found = r.any(level - 1, sx, sy);
        bits.putflag(found);
        if (found) codesquare<level - 1>(r, sx, sy, bits);
      }
  }
}

// The pane still holds the residuals the pyramid was read from, so a pixel
// that is not coded keeps its 0.
void markblock(graphics& g, const residualpyramid& r, int bx, int by) {
  for (int y = by; y < by + BLOCKSIZE; ++y) {
    std::uint8_t* row = panerow(g, RESIDUALPANE, y);
    for (int x = bx; x < bx + BLOCKSIZE; ++x) row[x] = r.value(x, y) != 0 ? CODEDMARK : 0;
  }
}

}  // namespace

void codeframefast(bitwriter& w, graphics& g, outputfile& stream) {
  static_assert(BLOCKSIZE == 1 << (LEVELS - 1));
  const residualpyramid residuals(g);
  bitpacker bits(w, stream);
  for (int y = 0; y < FRAMESIZE; y += BLOCKSIZE)
    for (int x = 0; x < FRAMESIZE; x += BLOCKSIZE) {
      codesquare<LEVELS - 1>(residuals, x, y, bits);
      bits.flush();
      markblock(g, residuals, x, y);
      drawprogress(g, progresspoint::codedblock);
    }
}

}  // namespace zoomqt
