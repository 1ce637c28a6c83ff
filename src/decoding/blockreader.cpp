// Recursive descent over the quadtree code of one block.
#include "decoding/blockreader.h"

#include <cstdio>

#include "coding/quadtree.h"

namespace zoomqt {

namespace {

// Parses one block by recursive descent, handing each leaf to the sink as soon as it is decoded. A
// fault at any depth is thrown as faulted and caught in readblock, which returns it as a value.
// Leaves delivered before the fault are not taken back.
struct faulted {
  blockfault fault;
};

class squarereader {
 public:
  squarereader(bitreader& r, leafsink& sink) : r(r), sink(sink) {}

  unsigned bits(int n) {
    const auto v = r.getbits(n);
    if (!v) throw faulted{{r.size(), "expected more of the block's code, found the end of the file"}};
    return *v;
  }

  // Undoes putleaf. For example, the bits 0 1 110 give a field of 3, since the first bit is the
  // lowest, and so the value 5.
  std::uint8_t leafvalue() {
    const std::size_t start = r.byteoffset();
    if (bits(1) == 1) return bits(1) == 1 ? 1 : 255;
    if (bits(1) == 1) return static_cast<std::uint8_t>(bits(3) + 2);
    const unsigned k = bits(3);
    if (k != 0) return static_cast<std::uint8_t>(k + 247);
    const unsigned v = bits(8);
    // The other values have shorter codes, so accepting them here would allow two codes for one
    // pixel.
    if (v < 10 || v > 247)
      throw faulted{{start, "expected a literal leaf of 10 to 247, found " + std::to_string(v)}};
    return static_cast<std::uint8_t>(v);
  }

  // The code of the square of side s at (x, y), after its flag when it has one.
  void square(int x, int y, int s, bool flagged) {
    if (s == 1) {
      sink.leaf(x, y, leafvalue());
      return;
    }
    const std::size_t start = r.byteoffset();
    const int h = s / 2;
    bool any = false;
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx)
        if (bits(1) == 1) {
          any = true;
          square(x + qx * h, y + qy * h, h, true);
        }
    // Only a flagged square must hold something; the block itself has no flag and may be empty.
    if (flagged && !any)
      throw faulted{{start, "expected a non-empty quadrant in the " + std::to_string(s) + " x " + std::to_string(s) +
                                " square at (" + std::to_string(x) + ", " + std::to_string(y) + ") flagged 1"}};
  }

 private:
  bitreader& r;
  leafsink& sink;
};

}  // namespace

std::optional<blockfault> readblock(bitreader& r, int x, int y, leafsink& sink) {
  try {
    squarereader(r, sink).square(x, y, BLOCKSIZE, false);
  } catch (const faulted& f) {
    return f.fault;
  }
  // Checked before alignbyte, which would skip these bits unseen. An empty block uses four bits,
  // so a byte of 0x08 leaves four pending and is reported as 0x08.
  if (r.pendingbits() != 0) {
    char found[8];
    std::snprintf(found, sizeof found, "0x%02X", r.pendingbits());
    return blockfault{r.byteoffset(), "expected " + std::to_string(r.pendingcount()) +
                                          " padding bits of 0 after the block, found " + found};
  }
  r.alignbyte();
  return std::nullopt;
}

}  // namespace zoomqt
