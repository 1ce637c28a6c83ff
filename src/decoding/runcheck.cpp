// Checks the files in the order a reader meets them: the two fixed sizes
// first, then the stream frame by frame against the size file.
#include "decoding/runcheck.h"

#include "coding/codingstage.h"
#include "decoding/blockreader.h"

namespace zoomqt {

namespace {

// Lets checkrun walk a block with the same readblock the decoder uses, but without a screen:
// leaves are only counted.
class leafcounter final : public leafsink {
 public:
  void leaf(int, int, std::uint8_t) override { ++count; }
  std::uint32_t count = 0;
};

// The offset reported is where the file departs from its expected length: an 80-byte size file
// gives offset 80, its first missing byte, and a 90-byte one gives 86, its first surplus byte.
std::optional<runproblem> checklength(const char* file, std::size_t size, std::size_t expected) {
  if (size < expected)
    return runproblem{file, size, -1, -1,
                      "expected " + std::to_string(expected) + " bytes, found the end of the file after " +
                          std::to_string(size)};
  if (size > expected)
    return runproblem{file, expected, -1, -1,
                      "expected the end of the file after " + std::to_string(expected) + " bytes, found " +
                          std::to_string(size - expected) + " more"};
  return std::nullopt;
}

}  // namespace

std::string describe(const runproblem& p) {
  std::string line = p.file + ": offset " + std::to_string(p.offset);
  if (p.frame >= 0) line += ", frame " + std::to_string(p.frame);
  if (p.block >= 0)
    line += ", block " + std::to_string(p.block) + " (row " + std::to_string(p.block / BLOCKSPERROW) + ", column " +
            std::to_string(p.block % BLOCKSPERROW) + ")";
  return line + ": " + p.expected;
}

// The figures are gathered locally and handed over only at the end, so a result with a problem
// carries none.
checkresult checkrun(const runfiles& files) {
  checkresult result;
  // Each condition stores the check's answer and tests it at once. Both lengths must hold before
  // the loop, since sizeentry indexes the size file without a bounds check.
  if ((result.problem = checklength(KEYFRAMEFILE, files.keyframe.size(), KEYFRAMEBYTES))) return result;
  if ((result.problem = checklength(SIZEFILE, files.sizes.size(), SIZEFILEBYTES))) return result;

  // The key frame goes in first so that figures[n] describes frame n; its offset 0 refers to its
  // own file, not the stream.
  std::vector<framefigures> figures{{0, static_cast<std::uint32_t>(KEYFRAMEBYTES), 0, 0}};
  std::size_t offset = 0;
  for (int frame = 1; frame <= CODEDFRAMES; ++frame) {
    bitreader r(files.stream, offset);
    leafcounter leaves;
    for (int block = 0; block < BLOCKSPERFRAME; ++block) {
      if (const auto fault = readblock(r, blockx(block), blocky(block), leaves)) {
        result.problem = runproblem{STREAMFILE, fault->offset, frame, block, fault->expected};
        return result;
      }
    }
    // The length comes from how far the reader got, not from the size file, which is then compared
    // with it.
    const auto length = static_cast<std::uint32_t>(r.byteoffset() - offset);
    const std::uint16_t entry = sizeentry(files.sizes, frame - 1);
    // An entry holds only the low 16 bits: a frame of 70,000 bytes must have the entry 4,464. The
    // offset therefore advances by the full length, never by the entry.
    if ((length & 0xFFFF) != entry) {
      // Entries take two bytes and start at coded frame 1, so frame 3's is at byte 4.
      result.problem = runproblem{SIZEFILE, static_cast<std::size_t>(2 * (frame - 1)), frame, -1,
                                  "expected " + std::to_string(length & 0xFFFF) + ", the length of coded frame " +
                                      std::to_string(frame) + ", found " + std::to_string(entry)};
      return result;
    }
    figures.push_back({offset, length, entry, leaves.count});
    offset += length;
  }
  if (offset != files.stream.size()) {
    result.problem = runproblem{STREAMFILE, offset, -1, -1,
                                "expected the end of the file after coded frame " + std::to_string(CODEDFRAMES) +
                                    ", found " + std::to_string(files.stream.size() - offset) + " more bytes"};
    return result;
  }
  result.figures = std::move(figures);
  return result;
}

}  // namespace zoomqt
