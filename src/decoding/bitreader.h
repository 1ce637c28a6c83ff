// Reads a byte-aligned bit stream the way the bit writer packs it: the first
// bit of each byte is its most significant, and a multi-bit field arrives
// least significant bit first. Reading past the end is reported, never done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zoomqt {

class bitreader {
 public:
  bitreader(std::span<const std::uint8_t> bytes, std::size_t startbyte) : bytes(bytes), bit(startbyte * 8) {}

  // The next bit, or nothing at the end of the bytes.
  std::optional<unsigned> getbit() {
    if (bit >= bytes.size() * 8) return std::nullopt;
    const unsigned b = (bytes[bit / 8] >> (7 - bit % 8)) & 1u;
    ++bit;
    return b;
  }

  // An n-bit field (n <= 16), its first bit read being bit 0.
  std::optional<unsigned> getbits(int n) {
    unsigned value = 0;
    for (int i = 0; i < n; ++i) {
      const auto b = getbit();
      if (!b) return std::nullopt;
      value |= *b << i;
    }
    return value;
  }

  // The bits left in the current byte, as the low bits of the answer; 0 at a boundary.
  unsigned pendingbits() const { return bit % 8 == 0 ? 0u : bytes[bit / 8] & ((1u << (8 - bit % 8)) - 1); }
  int pendingcount() const { return bit % 8 == 0 ? 0 : static_cast<int>(8 - bit % 8); }
  void alignbyte() { bit = (bit + 7) / 8 * 8; }

  std::size_t byteoffset() const { return bit / 8; }  // of the byte holding the next bit
  std::size_t size() const { return bytes.size(); }

 private:
  std::span<const std::uint8_t> bytes;
  std::size_t bit;  // position of the next bit from the start of bytes
};

}  // namespace zoomqt
