// The soundness check of a run's three files, read back as the coding stage
// wrote them (coding/codingstage.h):
//
//   ZOOMQT.006  exactly 36,864 bytes
//   ZOOMQT.007  exactly 86 bytes
//   ZOOMQT.005  43 coded frames of 36 blocks each in the coder's form
//               (decoding/blockreader.h), and nothing after frame 43
//   entry i of ZOOMQT.007 = length of coded frame i + 1, mod 65536
//
// The checks run in this order and stop at the first problem, which names the
// file, the byte offset and, where they apply, the frame and the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runcounts.h"

namespace zoomqt {

inline constexpr std::size_t SIZEFILEBYTES = 2 * CODEDFRAMES;

// The three files as bytes.
struct runfiles {
  std::span<const std::uint8_t> stream;    // ZOOMQT.005
  std::span<const std::uint8_t> keyframe;  // ZOOMQT.006
  std::span<const std::uint8_t> sizes;     // ZOOMQT.007
};

struct runproblem {
  std::string file;
  std::size_t offset = 0;
  int frame = -1;  // -1 where no frame applies
  int block = -1;  // -1 where no block applies; else 0..35 in coding order
  std::string expected;
};

// One line: "ZOOMQT.005: offset 1234, frame 5, block 17 (row 2, column 5): expected ...".
std::string describe(const runproblem& p);

// What the files say about one frame. Frame 0 is the key frame.
struct framefigures {
  std::size_t offset = 0;        // first byte in its file
  std::uint32_t codedbytes = 0;  // bytes of its code (36,864 for the key frame)
  std::uint16_t sizeentry = 0;   // its entry in the size file (not for frame 0)
  std::uint32_t nonzero = 0;     // non-zero residual pixels (not for frame 0)
};

struct checkresult {
  std::optional<runproblem> problem;
  std::vector<framefigures> figures;  // all FRAMECOUNT frames when there is no problem
};

checkresult checkrun(const runfiles& files);

// The size file's entry i, 16 bits little-endian.
inline std::uint16_t sizeentry(std::span<const std::uint8_t> sizes, int i) {
  return static_cast<std::uint16_t>(sizes[2 * i] | sizes[2 * i + 1] << 8);
}

}  // namespace zoomqt
