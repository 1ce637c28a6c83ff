// The coding stage's steps and the three files they write.
#include <gtest/gtest.h>

#include "app/setupscreen.h"
#include "coding/codingstage.h"
#include "display/pane.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

// Runs the coding stage on in-memory files and checks the bytes and the file order it leaves.
// Where pixels matter, a test paints the current pane, and for residual frames the prediction pane
// too, before the step that codes them. The steps run between startcoding and finishcoding, and
// the files are then read back by name. The fixture's graphics object carries the pixels from the
// painting to the coding.
class CodingStage : public ::testing::Test {
 protected:
  void SetUp() override {
    setupscreen(g);
    coding.files = &files;
  }
  void fill(std::uint8_t pane, std::uint8_t (*value)(int x, int y)) {
    for (int x = 0; x < FRAMESIZE; ++x)
      for (int y = 0; y < FRAMESIZE; ++y)
        putpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), value(x, y), pane);
  }
  graphics g;
  testkit::memoryfilesystem files;
  // Declared after files, which it points to, so that it is destroyed first.
  codingstage coding;
};

TEST_F(CodingStage, KeyFrameBytes) {
  fill(CURRENTPANE, [](int x, int y) { return static_cast<std::uint8_t>(x * 3 + y * 5); });
  putpanepixel(g, 0, 0, 77, CURRENTPANE);
  putpanepixel(g, 1, 2, 0, CURRENTPANE);
  putpanepixel(g, 100, 191, 255, CURRENTPANE);
  startcoding(coding);
  codekeyframe(coding, g);
  finishcoding(coding);
  const auto key = files.contents(KEYFRAMEFILE);
  ASSERT_EQ(key.size(), KEYFRAMEBYTES);
  // A byte is its pixel XOR the low 8 bits of x + y, stored at 192 * x + y. Pixel (1, 2) is 0, so
  // byte 194 is 0 ^ 3 = 0x03; pixel (100, 191) is 255 and 291 & 255 is 0x23, so byte 19391 is
  // 0xDC.
  EXPECT_EQ(key[0], 77);
  EXPECT_EQ(key[194], 0x03);
  EXPECT_EQ(key[19391], 0xDC);
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y)
      ASSERT_EQ(key[static_cast<std::size_t>(192 * x + y)] ^ ((x + y) & 255),
                getpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), CURRENTPANE));
}

TEST_F(CodingStage, FilesOpenAndCloseInOrder) {
  startcoding(coding);
  codekeyframe(coding, g);
  finishcoding(coding);
  // The commit's journal is written once all three are closed.
  EXPECT_EQ(files.openorder, (std::vector<std::string>{STREAMFILE, SIZEFILE, KEYFRAMEFILE, JOURNALFILE}));
  // The key frame's file opens last of the three and closes first, while the stream and size files
  // are still open.
  EXPECT_EQ(files.closeorder, (std::vector<std::string>{KEYFRAMEFILE, STREAMFILE, SIZEFILE, JOURNALFILE}));
}

TEST_F(CodingStage, SizeEntriesAreTheFrameLengthsMod65536) {
  startcoding(coding);
  // A frame equal to its prediction: 36 empty blocks, entry 24 00.
  fill(CURRENTPANE, [](int x, int y) { return static_cast<std::uint8_t>(x ^ y); });
  fill(PREDICTIONPANE, [](int x, int y) { return static_cast<std::uint8_t>(x ^ y); });
  coderesidual(coding, g);
  recordframelength(coding);
  // A frame whose every residual needs a 13-bit code: 36 x 1,835 = 66,060
  // bytes, recorded as 524.
  fill(CURRENTPANE, [](int x, int y) { return static_cast<std::uint8_t>(10 + (x * 192 + y) % 238); });
  // Against a prediction of 0 the residuals are the pixels themselves, 10 to 247, so none is zero.
  fill(PREDICTIONPANE, [](int, int) { return std::uint8_t{0}; });
  coderesidual(coding, g);
  recordframelength(coding);
  finishcoding(coding);
  const auto stream = files.contents(STREAMFILE);
  ASSERT_EQ(stream.size(), BLOCKSPERFRAME + BLOCKSPERFRAME * 1835u);
  EXPECT_TRUE(std::all_of(stream.begin(), stream.begin() + BLOCKSPERFRAME, [](unsigned char b) { return b == 0; }));
  // Entries are two bytes, low byte first: 36 is 0x0024, and 66,060 - 65,536 = 524 is 0x020C.
  EXPECT_EQ(files.contents(SIZEFILE), (std::vector<unsigned char>{0x24, 0x00, 0x0C, 0x02}));
}

}  // namespace
}  // namespace zoomqt
