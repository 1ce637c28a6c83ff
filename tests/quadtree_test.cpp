// The quadtree coder over the residual pane.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "coding/leafcode.h"
#include "coding/quadtree.h"
#include "display/pane.h"
#include "testkit/blockcoding.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/panefixture.h"

namespace zoomqt {
namespace {

class Quadtree : public testkit::panefixture {
 protected:
  // GoogleTest calls only this override, so the base's set-up has to be called from here, before
  // the stream is opened on the in-memory file.
  void SetUp() override {
    panefixture::SetUp();
    stream.open(files, "CODE");
  }
  // The flush must come before bytes() closes the stream, or the bits still waiting in the writer
  // would be missing from the result.
  std::vector<unsigned char> codeblock() {
    codequad(w, g, 0, 0, BLOCKSIZE, stream);
    putbit(w, stream, BITFLUSH);
    return bytes();
  }
  // Closes the stream before reading the file back, so a test calls it once, after its last write.
  std::vector<unsigned char> bytes() {
    stream.close();
    return files.contents("CODE");
  }
  testkit::memoryfilesystem files;
  outputfile stream;
  bitwriter w;
};

struct block {
  const char* name;
  std::vector<std::pair<std::pair<int, int>, std::uint8_t>> pixels;
  std::vector<unsigned char> code;
};

TEST(QuadtreeBlocks, CodeAsWorkedOut) {
  const block blocks[] = {
      {"5 and 255", {{{1, 0}, 5}, {{0, 1}, 255}}, {0xF5, 0xD8, 0x00, 0x00}},
      {"1 at the corner", {{{0, 0}, 1}}, {0xFE, 0x00, 0x00}},
      {"100 at the corner", {{{0, 0}, 100}}, {0xF8, 0x09, 0x80, 0x00, 0x00}},
      {"empty", {}, {0x00}},
  };
  for (const auto& b : blocks) {
    const auto code = testkit::codeblockalone([&](graphics& g) {
      for (const auto& [xy, v] : b.pixels)
        putpanepixel(g, static_cast<std::int16_t>(xy.first), static_cast<std::int16_t>(xy.second), v, RESIDUALPANE);
    });
    EXPECT_EQ(code, b.code) << b.name;
  }
}

// The lengths of the leaf codes, as the direct coder's code words hold
// them, against the bits the literal coder writes for each value.
TEST_F(Quadtree, LeafLengthsMatchTheBitsWritten) {
  const auto length = [](int v) { return int{leafcodeword(static_cast<std::uint8_t>(v)).length}; };
  // The pairs are the ends of each length's range: 2 bits for 1 and 255, 5 bits for 2 to 9 and 248
  // to 254, 13 bits for 10 to 247. Read as signed bytes, 255 is -1 and 248 is -8, so small
  // differences of either sign get the short codes.
  const std::pair<int, int> lengths[] = {{1, 2}, {255, 2}, {2, 5}, {9, 5}, {248, 5}, {254, 5}, {10, 13}, {247, 13}};
  for (auto [v, n] : lengths) EXPECT_EQ(length(v), n) << v;
  // The total runs on across values because nothing is flushed between them: 2 bits after value 1,
  // 7 after value 2, 12 after value 3. Whole bytes and pending bits must add up to it each time.
  std::uint32_t bits = 0;
  for (int v = 1; v < 256; ++v) {
    put(5, 5, v, RESIDUALPANE);
    codequad(w, g, 5, 5, 1, stream);
    bits += static_cast<std::uint32_t>(length(v));
    ASSERT_EQ(w.bytecount * 8 + w.bitcount, bits) << "value " << v;
  }
}

TEST_F(Quadtree, TheLargestBlock) {
  // The values stay within 10 to 247, so every pixel takes the longest leaf code and no quadrant
  // is empty. The leaf codes alone come to 1024 * 13 bits, or 1664 bytes.
  for (int x = 0; x < BLOCKSIZE; ++x)
    for (int y = 0; y < BLOCKSIZE; ++y) put(x, y, 10 + (x * 32 + y) % 238, RESIDUALPANE);
  EXPECT_EQ(codeblock().size(), 1835u);
}

TEST_F(Quadtree, AZeroFrameIs36ZeroBytes) {
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) put(x, y, 0, RESIDUALPANE);
  codeframe(w, g, stream);
  // An empty block still takes a whole byte, so its code does not share a byte with the next
  // block's.
  EXPECT_EQ(bytes(), std::vector<unsigned char>(BLOCKSPERFRAME, 0));
}

TEST_F(Quadtree, CodedPixelsAreMarkedAndTheMarksNeverCount) {
  // Residuals scattered over every block, some of them equal to the mark.
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) put(x, y, (x * 5 + y * 3) % 7 == 0 ? x + y + 1 : 0, RESIDUALPANE);
  // Read back from the pane because x + y + 1 goes up to 383, more than a byte holds. The order is
  // column by column, so point (x,y) is at x * FRAMESIZE + y; the lookup for the single blocks
  // below depends on it.
  std::vector<std::uint8_t> residual;
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) residual.push_back(at(x, y, RESIDUALPANE));
  codeframe(w, g, stream);
  std::size_t i = 0;
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y, ++i) ASSERT_EQ(at(x, y, RESIDUALPANE), residual[i] != 0 ? CODEDMARK : 0) << x << "," << y;
  // Coding the original residuals block by block, each on a fresh screen
  // holding only that block, gives the same bytes: earlier marks changed nothing.
  const std::vector<unsigned char> whole = bytes();
  std::vector<unsigned char> pieces;
  // Blocks are joined left to right, then top to bottom, the order codeframe must follow. Joining
  // bytes can only match because each block's code fills whole bytes.
  for (int by = 0; by < FRAMESIZE; by += BLOCKSIZE)
    for (int bx = 0; bx < FRAMESIZE; bx += BLOCKSIZE) {
      const auto b = testkit::codeblockalone([&](graphics& fresh) {
        for (int x = 0; x < BLOCKSIZE; ++x)
          for (int y = 0; y < BLOCKSIZE; ++y)
            putpanepixel(fresh, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                         residual[static_cast<std::size_t>((bx + x) * FRAMESIZE + by + y)], RESIDUALPANE);
      });
      pieces.insert(pieces.end(), b.begin(), b.end());
    }
  EXPECT_EQ(whole, pieces);
}

}  // namespace
}  // namespace zoomqt
