// Code words into the bit writer's stream: the bit writer's own packing,
// for whole words of up to 57 bits at once. It takes over the writer's
// pending bits and byte count, hands every byte to the stream as soon as it
// is complete, as putbit does, and leaves the writer as the same bits
// through putbit would have left it.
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

  void put(codeword word) { put(word.bits, word.length); }
  // The low length bits of word, the highest first; length 1 to 57. The
  // bytes it completes go to the stream at once, without a branch on how
  // many there are. Worked on in locals: a byte stored into the stream's
  // buffer could otherwise be any of the members, for the compiler.
  void put(std::uint64_t word, unsigned length) {
    const std::uint64_t bits = pending << length | word;
    const unsigned all = count + length, bytes = all / 8;
    out.putbytes(bits << (64 - all), bytes);
    writer.bytecount += bytes;
    stale = stale && bytes == 0;
    pending = bits;
    count = all % 8;
  }
  void putflag(bool set) { put(set, 1); }
  // BITFLUSH: the pending byte completed with 0 bits.
  void flush() {
    if (count != 0) put(0, 8 - count);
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
