// The figures of a decoded run: a row per frame and the totals, as a table
// for people and as JSON for programs; beside them, the true zoom's figures
// (tools/decode/zoomfigures.h), which come from a run of the model, not from
// the files, and are labelled so. Frames are numbered 01..44 as the screen's
// label counts them; the JSON gives the index 0..43 of the files beside.
//
//   bits per pixel    coded bytes x 8 / 36,864 (the key frame: 8)
//   compression ratio 44 raw frames of 36,864 bytes / bytes of the three files
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "decoding/decoder.h"
#include "zoomfigures.h"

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

// The zoom's figures are left out where zoom is empty.
std::string statstable(const decodedrun& run, const runfiles& files, const std::vector<zoomframefigures>& zoom);
// The zoom's part of the table alone.
std::string zoomtable(const std::vector<zoomframefigures>& zoom);
std::string statsjson(const decodedrun& run, const runfiles& files, const std::vector<zoomframefigures>& zoom);

// A double in the fewest digits that read back as it (C++'s to_chars).
std::string shortestdouble(double value);

}  // namespace zoomqt
