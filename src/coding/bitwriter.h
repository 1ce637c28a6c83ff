// The bit writer: packs single bits into bytes, most significant bit first,
// and hands each completed byte to the stream at once with its own write.
// Control requests travel in band, through the same entry point as bits:
//
//   putbit(value)   value == BITFLUSH  complete the pending byte with 0 bits,
//                                      answer the byte count
//                   value == BITRESET  start the byte count again, answer 0
//                   any other value    append its lowest bit, answer the count
//
//   byte:  bit 7 .. bit 0  =  first .. eighth bit written
#pragma once

#include <cstdint>

#include "files/outputfile.h"

namespace zoomqt {

inline constexpr std::uint16_t BITFLUSH = 43198;  // 0xA8BE, even
inline constexpr std::uint16_t BITRESET = 54321;  // 0xD431, odd

struct bitwriter {
  std::uint8_t bitbuffer = 0;  // pending bits are the low bitcount bits, earliest highest
  std::uint8_t bitcount = 0;   // 0..7 between calls
  std::uint32_t bytecount = 0; // bytes written since the last reset; does not wrap at 65536
};

std::uint32_t putbit(bitwriter& w, outputfile& stream, std::uint16_t value);

// Writes n bits of value through putbit, least significant first; bits past
// the eighth are 0.
void putbits(bitwriter& w, std::uint8_t value, std::uint8_t n, outputfile& stream);

}  // namespace zoomqt
