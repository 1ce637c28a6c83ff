// Bit packing, the in-band requests and the byte count.
#include <gtest/gtest.h>

#include <initializer_list>

#include "coding/bitwriter.h"
#include "memoryfilesystem.h"

namespace zoomqt {
namespace {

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
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 1u);
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 1u);
  EXPECT_EQ(stream.buffered(), 1u);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xB3}));
}

TEST_F(BitWriter, FlushPadsWithZeros) {
  bits({1, 0, 1});
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 1u);
  EXPECT_EQ(w.bitcount, 0);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xA0}));
}

TEST_F(BitWriter, EighthBitWritesTheByteAtOnce) {
  bits({1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(stream.buffered(), 0u);
  EXPECT_EQ(putbit(w, stream, 0), 1u);
  EXPECT_EQ(stream.buffered(), 1u);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xFE}));
}

TEST_F(BitWriter, OnlyTheLowestBitOfAValueCounts) {
  bits({2, 3, 65535, 4, 43199, 54320, 1, 0});  // 0 1 1 0 1 0 1 0
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0x6A}));
}

TEST_F(BitWriter, MultiBitFieldsGoLeastSignificantFirst) {
  putbits(w, 6, 3, stream);    // 0 1 1
  putbits(w, 100, 8, stream);  // 0 0 1 0 0 1 1 0
  putbit(w, stream, BITFLUSH);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0x64, 0xC0}));  // 0110 0100  110 00000
}

TEST_F(BitWriter, ResetStartsTheCountAgain) {
  bits({1, 1, 1, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(putbit(w, stream, BITRESET), 0u);
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 0u);
  bits({1, 0, 1, 0, 1, 0, 1, 0});
  // The bit pending at the reset is shifted out, never written.
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xF0, 0xAA}));
}

TEST_F(BitWriter, TheCountDoesNotWrapAt65536) {
  for (int i = 0; i < 70000 * 8; ++i) putbit(w, stream, static_cast<std::uint16_t>(i & 1));
  EXPECT_EQ(putbit(w, stream, BITFLUSH), 70000u);
  EXPECT_EQ(bytes().size(), 70000u);
}

}  // namespace
}  // namespace zoomqt
