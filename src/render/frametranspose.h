// A frame's worth of bytes transposed, column-major to row-major or back:
// how the fast forms move between renderframe's scan order (x outer, y
// inner) and the screen's rows. In tiles of 8 x 8 bytes, each tile as eight
// whole words. (A byte at a time, the compiler gathered sixteen bytes into a
// vector by shifts and stalled loading it back, or stalled on the byte
// stores.) Inline, so that each caller's strides are constants where the
// compiler forms the tiles.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "runcounts.h"

namespace zoomqt {

// 8 x 8 bytes transposed in place: row i's word holds element (i, j) in
// byte j (bits 8j up) on entry, element (j, i) on return. Three rounds of
// swaps, of single bytes, then pairs, then fours, across the diagonal.
[[gnu::always_inline]] inline void transpose8x8(std::uint64_t (&rows)[8]) {
  for (int i = 0; i < 8; i += 2) {
    const std::uint64_t t = ((rows[i] >> 8) ^ rows[i + 1]) & 0x00FF00FF00FF00FFu;
    rows[i + 1] ^= t;
    rows[i] ^= t << 8;
  }
  for (int i : {0, 1, 4, 5}) {
    const std::uint64_t t = ((rows[i] >> 16) ^ rows[i + 2]) & 0x0000FFFF0000FFFFu;
    rows[i + 2] ^= t;
    rows[i] ^= t << 16;
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = ((rows[i] >> 32) ^ rows[i + 4]) & 0x00000000FFFFFFFFu;
    rows[i + 4] ^= t;
    rows[i] ^= t << 32;
  }
}

// to[j * tostride + i] = from[i * fromstride + j] for i and j below
// FRAMESIZE; the two areas must not overlap. Whole words where a word's
// bytes lie in order of address (little-endian); otherwise a byte at a time.
inline void transposeframe(const std::uint8_t* from, int fromstride, std::uint8_t* to, int tostride) {
  static_assert(FRAMESIZE % 8 == 0);
  if constexpr (std::endian::native == std::endian::little) {
    for (int i0 = 0; i0 < FRAMESIZE; i0 += 8)
      for (int j0 = 0; j0 < FRAMESIZE; j0 += 8) {
        std::uint64_t rows[8];
        for (int i = 0; i < 8; ++i) std::memcpy(&rows[i], from + (i0 + i) * fromstride + j0, 8);
        transpose8x8(rows);
        for (int j = 0; j < 8; ++j) std::memcpy(to + (j0 + j) * tostride + i0, &rows[j], 8);
      }
  } else {
    for (int j = 0; j < FRAMESIZE; ++j)
      for (int i = 0; i < FRAMESIZE; ++i) to[j * tostride + i] = from[i * fromstride + j];
  }
}

}  // namespace zoomqt
