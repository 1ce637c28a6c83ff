// Bit packing with in-band flush and reset requests.
#include "coding/bitwriter.h"

namespace zoomqt {

namespace {

void appendbit(bitwriter& w, outputfile& stream, unsigned bit) {
  w.bitbuffer = static_cast<std::uint8_t>(w.bitbuffer * 2 + bit);
  if (++w.bitcount == 8) {
    stream.putbyte(w.bitbuffer);
    ++w.bytecount;
    w.bitcount = 0;
    w.bitbuffer = 0;
  }
}

}  // namespace

std::uint32_t putbit(bitwriter& w, outputfile& stream, std::uint16_t value) {
  // Pending bits are dropped unwritten, so a flush must come first to keep them.
  if (value == BITRESET) {
    w.bitcount = 0;
    w.bytecount = 0;
    return 0;
  }
  // Pending bits 101 go out as 10100000; on a byte boundary the loop adds nothing.
  if (value == BITFLUSH) {
    while (w.bitcount != 0) appendbit(w, stream, BITFLUSH & 1);
    return w.bytecount;
  }
  appendbit(w, stream, value & 1u);
  return w.bytecount;
}

void putbits(bitwriter& w, std::uint8_t value, std::uint8_t n, outputfile& stream) {
  for (unsigned i = 0; i < n; ++i) {
    // Passes only 0 or 1, so no data bit can match a control request; value 6 with n = 3 sends 0,
    // 1, 1.
    putbit(w, stream, value % 2);
    value = static_cast<std::uint8_t>(value / 2);
  }
}

}  // namespace zoomqt
