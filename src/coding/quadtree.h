// The quadtree residual coder. The 192 x 192 residual frame is cut into 36
// blocks of 32 x 32, coded row by row, each a quadtree ending on a byte
// boundary. A square of side s > 1 is four quadrants of side s/2, in the order
// top-left, top-right, bottom-left, bottom-right; each gets a flag bit:
//
//   0            the quadrant is empty (all residuals 0)
//   1 <code>     the quadrant's own code follows at once (depth first)
//
// There is no flag for a block itself. A square of side 1 is a leaf, reached
// only through a 1 flag, so its value v is 1..255. Bits in writing order:
//
//   v = 1          1 1
//   v = 255        1 0
//   v = 2..9       0 1 kkk         k = v - 2,   3 bits, least significant first
//   v = 248..254   0 0 kkk         k = v - 247 (1..7)
//   v = 10..247    0 0 000 vvvvvvvv               8 bits, least significant first
//
// Example: a block holding only 5 at (1, 0) and 255 at (0, 1) codes as the 27
// bits 1111 0 1 01110 1 10 0 000 000 000 000, flushed to F5 D8 00 00. An
// empty block is the single byte 00; the largest block takes 1,835 bytes.
// Every coded pixel is painted with colour 40 in the residual pane, after
// every search that covers it, so the marks never change the bits.
#pragma once

#include <cstdint>

#include "coding/bitwriter.h"
#include "display/graphics.h"
#include "runcounts.h"

namespace zoomqt {

inline constexpr std::uint8_t CODEDMARK = 40;

// Codes the BLOCKSPERFRAME blocks of the residual pane, each followed by a flush.
void codeframe(bitwriter& w, graphics& g, outputfile& stream);

// codeframe from one read of the residual pane: the same bits, the same
// marks, block by block at the same progress points.
void codeframefast(bitwriter& w, graphics& g, outputfile& stream);

// Codes the square of side size with top-left pixel (x, y) of the residual pane.
void codequad(bitwriter& w, graphics& g, std::int16_t x, std::int16_t y, std::int16_t size, outputfile& stream);

}  // namespace zoomqt
