// The leaf codes of the quadtree coder as whole code words, for packing a
// pixel's code at once instead of bit by bit. A word's bits are its low
// length bits, the first written the most significant; a multi-bit field of
// the code, written least significant bit first, therefore appears reversed.
//
//   v = 1          11                 v = 2..9      01 + (v - 2) reversed in 3 bits
//   v = 255        10                 v = 248..254  00 + (v - 247) reversed in 3 bits
//   v = 10..247    00 000 + v reversed in 8 bits
#pragma once

#include <array>
#include <cstdint>

namespace zoomqt {

struct codeword {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};

inline constexpr std::uint16_t reversedbits(unsigned value, int n) {
  unsigned r = 0;
  for (int i = 0; i < n; ++i) r = r << 1 | ((value >> i) & 1u);
  return static_cast<std::uint16_t>(r);
}

inline constexpr codeword leafcodeword(std::uint8_t v) {
  if (v == 1) return {0b11, 2};
  if (v == 255) return {0b10, 2};
  if (v >= 2 && v <= 9) return {static_cast<std::uint16_t>(0b01 << 3 | reversedbits(v - 2u, 3)), 5};
  if (v >= 248) return {reversedbits(v - 247u, 3), 5};
  return {reversedbits(v, 8), 13};
}

// A pixel of a 2 x 2 square with its flag: 0 when it is empty, else 1 and
// then its leaf code.
inline constexpr std::array<codeword, 256> flaggedpixelcodes = [] {
  std::array<codeword, 256> codes{};
  codes[0] = {0, 1};
  for (unsigned v = 1; v < 256; ++v) {
    const codeword leaf = leafcodeword(static_cast<std::uint8_t>(v));
    codes[v] = {static_cast<std::uint16_t>(1u << leaf.length | leaf.bits), static_cast<std::uint8_t>(leaf.length + 1)};
  }
  return codes;
}();

}  // namespace zoomqt
