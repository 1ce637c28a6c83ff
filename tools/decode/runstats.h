// The figures of a decoded run: a row per frame and the totals, as a table
// for people and as JSON for programs.
//
//   bits per pixel    coded bytes x 8 / 36,864 (the key frame: 8)
//   compression ratio 44 raw frames of 36,864 bytes / bytes of the three files
#pragma once

#include <cstddef>
#include <string>

#include "decoding/decoder.h"

namespace zoomqt {

struct runtotals {
  std::size_t streambytes = 0, keyframebytes = 0, sizebytes = 0;
  std::size_t filebytes = 0;  // all three
  std::size_t rawbytes = 0;   // 44 frames of 192 x 192 bytes
  std::uint64_t nonzero = 0;
  std::uint64_t framedots = 0;
  double ratio = 0;  // rawbytes / filebytes
};

runtotals totalsof(const decodedrun& run, const runfiles& files);
double bitsperpixel(std::uint32_t codedbytes);

std::string statstable(const decodedrun& run, const runfiles& files);
std::string statsjson(const decodedrun& run, const runfiles& files);

}  // namespace zoomqt
