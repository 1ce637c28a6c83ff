// Reading one coded 32 x 32 block back (the inverse of codequad and the flush
// after it; the code is described in coding/quadtree.h). Besides parsing, the
// reader holds the block to the form the coder writes: a square flagged 1 has
// at least one non-empty quadrant, a literal leaf lies in 10..247 (the values
// no shorter code covers), and the padding to the byte boundary is 0 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "coding/quadtree.h"
#include "decoding/bitreader.h"
#include "runcounts.h"

namespace zoomqt {

// Block b's top-left frame pixel (blocks go row by row).
inline constexpr int blockx(int b) { return b % BLOCKSPERROW * BLOCKSIZE; }
inline constexpr int blocky(int b) { return b / BLOCKSPERROW * BLOCKSIZE; }

// Receives each coded pixel of the block in coding order.
class leafsink {
 public:
  virtual ~leafsink() = default;
  virtual void leaf(int x, int y, std::uint8_t v) = 0;
};

// What was wrong, and at which byte of the stream.
struct blockfault {
  std::size_t offset;
  std::string expected;  // "expected ..."
};

// Reads the block whose top-left frame pixel is (x, y) from the reader,
// padding included, handing its leaves to sink. On a fault the reader's
// position is unspecified.
std::optional<blockfault> readblock(bitreader& r, int x, int y, leafsink& sink);

}  // namespace zoomqt
