// One fuzzing input holds the three files of a run:
//
//   bytes 0..3   length of the key-frame file, 32 bits little-endian
//   bytes 4..7   length of the size file
//   then         the key-frame file, the size file, and the stream file as
//                the rest
//
// Lengths past the end of the input are cut to what is there, so every
// input names some three files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "decoding/runcheck.h"

namespace zoomqt {

inline runfiles splitfuzzinput(std::span<const std::uint8_t> input) {
  auto length = [&](std::size_t at) -> std::size_t {
    if (input.size() < at + 4) return 0;
    return static_cast<std::size_t>(input[at]) | static_cast<std::size_t>(input[at + 1]) << 8 |
           static_cast<std::size_t>(input[at + 2]) << 16 | static_cast<std::size_t>(input[at + 3]) << 24;
  };
  const std::size_t keylength = length(0), sizelength = length(4);
  std::span<const std::uint8_t> rest = input.subspan(std::min<std::size_t>(input.size(), 8));
  const std::span<const std::uint8_t> keyframe = rest.first(std::min(keylength, rest.size()));
  rest = rest.subspan(keyframe.size());
  const std::span<const std::uint8_t> sizes = rest.first(std::min(sizelength, rest.size()));
  return {rest.subspan(sizes.size()), keyframe, sizes};
}

inline std::vector<std::uint8_t> joinfuzzinput(const runfiles& files) {
  std::vector<std::uint8_t> out;
  for (std::size_t n : {files.keyframe.size(), files.sizes.size()})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  for (auto part : {files.keyframe, files.sizes, files.stream}) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace zoomqt
