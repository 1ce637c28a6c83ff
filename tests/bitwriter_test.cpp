// Bit packing, the in-band requests and the byte count.
#include <gtest/gtest.h>

#include <initializer_list>

#include "coding/bitpacker.h"
#include "coding/bitwriter.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

// Feeds bits to a writer that keeps up to seven of them pending and hands each full byte to an
// output file in memory, then compares that file's bytes. Flush and reset travel through the same
// argument as the bits, and putbit's result is checked as the running byte count. In the fixture,
// bytes() closes the stream, so it comes after the last write to it. The final test holds the
// faster packer to putbit's results, in the file and in the writer's state.
class BitWriter : public ::testing::Test {
 protected:
  void SetUp() override { stream.open(files, "BITS"); }
  std::vector<unsigned char> bytes() {
    stream.close();
    return files.contents("BITS");
  }
  void bits(std::initializer_list<int> values) {
    for (int v : values) putbit(w, stream, static_cast<std::uint16_t>(v));
  }
  testkit::memoryfilesystem files;
  outputfile stream;
  bitwriter w;
};

TEST_F(BitWriter, FlushWithNothingPendingWritesNothing) {
  bits({1, 0, 1, 1, 0, 0, 1, 1});
  // The eighth bit already wrote 10110011, or 0xB3, so both flushes add nothing and return the
  // same count of 1.
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 1u);
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 1u);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xB3}));
}

TEST_F(BitWriter, FlushPadsWithZeros) {
  bits({1, 0, 1});
  // 101 is filled up on the right to 10100000, or 0xA0, and counts as a whole byte.
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 1u);
  EXPECT_EQ(w.bitcount, 0);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xA0}));
}

// A stream closed without a flush of the writer holds exactly the bytes
// the writer has handed over.
TEST_F(BitWriter, EighthBitWritesTheByteAtOnce) {
  bits({1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(bytes(), std::vector<unsigned char>{}) << "seven bits are still the writer's";
  outputfile later;
  later.open(files, "LATER");
  // The pending bits live in w, not in the stream: seven ones from before and this 0 make
  // 11111110, or 0xFE, in the second file.
  EXPECT_EQ(putbit(w, later, 0), 1u);
  later.close();
  EXPECT_EQ(files.contents("LATER"), (std::vector<unsigned char>{0xFE}));
}

TEST_F(BitWriter, OnlyTheLowestBitOfAValueCounts) {
  bits({2, 3, 65535, 4, 43199, 54320, 1, 0});  // 0 1 1 0 1 0 1 0
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0x6A}));
}

TEST_F(BitWriter, MultiBitFieldsGoLeastSignificantFirst) {
  // 3 and 8 bits make 11, so the flush adds five zeros to complete the second byte.
  putbits(w, 6, 3, stream);    // 0 1 1
  putbits(w, 100, 8, stream);  // 0 0 1 0 0 1 1 0
  putbit(w, stream, BITFLUSH);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0x64, 0xC0}));  // 0110 0100  110 00000
}

TEST_F(BitWriter, ResetStartsTheCountAgain) {
  bits({1, 1, 1, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(putbit(w, stream, BITRESET), 0u);
  // Still 0, so the reset dropped the ninth bit as well as the count; the next eight bits start on
  // a byte boundary and give 0xAA.
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 0u);
  bits({1, 0, 1, 0, 1, 0, 1, 0});
  // The bit pending at the reset is shifted out, never written.
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xF0, 0xAA}));
}

TEST_F(BitWriter, TheCountDoesNotWrapAt65536) {
  // A 16-bit count would come out as 70000 - 65536 = 4464.
  for (int i = 0; i < 70000 * 8; ++i) putbit(w, stream, static_cast<std::uint16_t>(i & 1));
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 70000u);
  EXPECT_EQ(bytes().size(), 70000u);
}

// Whole code words through a bitpacker against the same bits through putbit,
// from several states of the writer, with and without a flush at the end.
TEST(BitPacker, PacksAsPutbitAndLeavesTheWriterAsPutbitDoes) {
  // Code words go out highest bit first, unlike putbits. The long words add up to 13 + 15 + 16 +
  // 16 = 60 bits, seven bytes and four bits for the flush to pad. The stale cases start with old
  // bits in the buffer, which must survive or be shifted out exactly as putbit would have it.
  const struct {
    const char* name;
    bitwriter start;
    std::vector<codeword> words;
    bool flush;
  } cases[] = {
      {"nothing", {}, {}, true},
      {"short of a byte", {}, {{0b101, 3}, {0b1, 1}}, false},
      {"a byte exactly", {}, {{0b1011, 4}, {0b0110, 4}}, false},
      {"long words", {}, {{0x1ABC, 13}, {0x7FFF, 15}, {0xFFFF, 16}, {0, 16}}, true},
      {"pending bits taken over", {0xF5, 3, 9}, {{0b11, 2}, {0x0F0F, 13}}, true},
      {"stale bits, no byte completed", {0xA5, 0, 0}, {{0b01, 2}, {0b111, 3}}, false},
      {"stale and pending, no byte completed", {0xA5, 2, 0}, {{0b1, 1}}, false},
      {"stale bits shifted out by a byte", {0xA5, 0, 0}, {{0x1F3, 9}, {0b1, 1}}, false},
  };
  for (const auto& c : cases) {
    testkit::memoryfilesystem files;
    outputfile bits, packed;
    bits.open(files, "BITS");
    packed.open(files, "PACKED");
    bitwriter literal = c.start, fast = c.start;
    for (const codeword& word : c.words)
      for (int i = word.length - 1; i >= 0; --i) putbit(literal, bits, static_cast<std::uint16_t>((word.bits >> i) & 1));
    if (c.flush) putbit(literal, bits, BITFLUSH);
    {
      // The packer's scope ends before fast and the packed file are examined, so anything it does
      // on destruction is part of the comparison.
      bitpacker packer(fast, packed);
      for (const codeword& word : c.words) packer.put(word);
      if (c.flush) packer.flush();
    }
    bits.close();
    packed.close();
    EXPECT_EQ(files.contents("PACKED"), files.contents("BITS")) << c.name;
    // Compares the whole buffer, including bits no longer pending, so a packer that cleared them
    // would fail even with identical output.
    EXPECT_EQ(fast.bitbuffer, literal.bitbuffer) << c.name;
    EXPECT_EQ(fast.bitcount, literal.bitcount) << c.name;
    EXPECT_EQ(fast.bytecount, literal.bytecount) << c.name;
  }
}

}  // namespace
}  // namespace zoomqt
