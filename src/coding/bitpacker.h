// Code words into the bit writer's stream, a byte at a time: the bit
// writer's own packing for words of up to 16 bits. It takes over the
// writer's pending bits and byte count, hands every completed byte to the
// stream as putbit does, and leaves the writer as the same bits through
// putbit would have left it.
#pragma once

#include <cstdint>

#include "coding/bitwriter.h"
#include "coding/leafcode.h"

namespace zoomqt {

class bitpacker {
 public:
  bitpacker(bitwriter& w, outputfile& stream)
      : writer(w), out(stream), pending(w.bitbuffer), count(w.bitcount), stale(true) {}
  bitpacker(const bitpacker&) = delete;
  bitpacker& operator=(const bitpacker&) = delete;
  ~bitpacker() { giveback(); }

  void put(codeword word) {
    pending = pending << word.length | word.bits;
    count += word.length;
    while (count >= 8) {
      count -= 8;
      out.putbyte(static_cast<unsigned char>(pending >> count));
      ++writer.bytecount;
      stale = false;
    }
  }
  void putflag(bool set) { put({static_cast<std::uint16_t>(set), 1}); }
  // BITFLUSH: the pending byte completed with 0 bits.
  void flush() {
    if (count != 0) put({0, static_cast<std::uint8_t>(8 - count)});
  }

 private:
  // The writer's accumulator holds the bits since its last byte; until one
  // is written it still holds the bits it came with, shifted.
  void giveback() {
    writer.bitcount = static_cast<std::uint8_t>(count);
    writer.bitbuffer = static_cast<std::uint8_t>(stale ? pending : pending & ((1u << count) - 1));
  }
  bitwriter& writer;
  outputfile& out;
  std::uint64_t pending;  // the pending bits are the low count bits, earliest highest
  unsigned count;
  bool stale;
};

}  // namespace zoomqt
