// Blocks coded by the quadtree coder and read back; the residual pass undone.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "app/setupscreen.h"
#include "coding/quadtree.h"
#include "coding/residual.h"
#include "decoding/blockreader.h"
#include "display/pane.h"
#include "testkit/blockcoding.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using pixelmap = std::map<std::pair<int, int>, std::uint8_t>;

class leafcollector final : public leafsink {
 public:
  void leaf(int x, int y, std::uint8_t v) override {
    EXPECT_TRUE(leaves.emplace(std::pair{x, y}, v).second) << "pixel read twice";
  }
  pixelmap leaves;
};

// The bytes codequad and its flush write for a block holding these pixels.
std::vector<std::uint8_t> codeblock(const pixelmap& pixels) {
  return testkit::codeblockalone([&](graphics& g) {
    for (const auto& [at, v] : pixels)
      putpanepixel(g, static_cast<std::int16_t>(at.first), static_cast<std::int16_t>(at.second), v, RESIDUALPANE);
  });
}

pixelmap noiseblock(int seed, int percent, int lowest, int highest) {
  pixelmap pixels;
  for (int x = 0; x < BLOCKSIZE; ++x)
    for (int y = 0; y < BLOCKSIZE; ++y) {
      const std::uint32_t h = pixelnoise(seed, x, y);
      if (static_cast<int>(h % 100) < percent)
        pixels[{x, y}] = static_cast<std::uint8_t>(lowest + static_cast<int>(h >> 8) % (highest - lowest + 1));
    }
  return pixels;
}

struct blockcase {
  const char* name;
  pixelmap pixels;
};

class BlockRoundTrip : public testing::TestWithParam<blockcase> {};

TEST_P(BlockRoundTrip, ReadsBackWhatTheCoderWrote) {
  const pixelmap& pixels = GetParam().pixels;
  const std::vector<std::uint8_t> code = codeblock(pixels);
  std::vector<std::uint8_t> followed = code;
  followed.push_back(0xFF);  // the next block's first byte is not touched
  bitreader r(followed, 0);
  leafcollector leaves;
  const auto fault = readblock(r, 0, 0, leaves);
  ASSERT_FALSE(fault) << fault->expected;
  EXPECT_EQ(r.byteoffset(), code.size());
  EXPECT_EQ(leaves.leaves, pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockRoundTrip,
    testing::Values(blockcase{"Empty", {}}, blockcase{"OneAtTheCorner", {{{0, 0}, 1}}},
                    blockcase{"OneAtTheFarCorner", {{{31, 31}, 255}}},
                    blockcase{"CodeLengthEdges", {{{0, 0}, 9}, {{5, 3}, 10}, {{17, 2}, 247}, {{30, 30}, 248}}},
                    blockcase{"SparseSmall", noiseblock(1, 5, 1, 9)},
                    blockcase{"HalfNegative", noiseblock(2, 50, 248, 255)},
                    blockcase{"FullLiterals", noiseblock(3, 100, 10, 247)},
                    blockcase{"FullAnyValue", noiseblock(4, 100, 1, 255)}),
    [](const testing::TestParamInfo<blockcase>& info) { return std::string(info.param.name); });

// The worked examples of the format, as bytes.
TEST(BlockReader, ReadsTheFormatsExamples) {
  const std::vector<std::tuple<std::vector<std::uint8_t>, pixelmap>> examples = {
      {{0xF5, 0xD8, 0x00, 0x00}, {{{1, 0}, 5}, {{0, 1}, 255}}},
      {{0xFE, 0x00, 0x00}, {{{0, 0}, 1}}},
      {{0xF8, 0x09, 0x80, 0x00, 0x00}, {{{0, 0}, 100}}},
      {{0x00}, {}},
  };
  for (const auto& [code, pixels] : examples) {
    bitreader r(code, 0);
    leafcollector leaves;
    ASSERT_FALSE(readblock(r, 0, 0, leaves));
    EXPECT_EQ(r.byteoffset(), code.size());
    EXPECT_EQ(leaves.leaves, pixels);
    EXPECT_EQ(codeblock(pixels), code);
  }
}

TEST(BlockReader, ReportsWhereABlockIsCut) {
  const std::vector<std::uint8_t> code = codeblock(noiseblock(5, 30, 1, 255));
  for (std::size_t n = 0; n < code.size(); ++n) {
    bitreader r(std::span<const std::uint8_t>(code).first(n), 0);
    leafcollector leaves;
    const auto fault = readblock(r, 0, 0, leaves);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->offset, n);
  }
}

// restorepane undoes residualpane: from the same prediction and histogram it
// rebuilds the actual pane and leaves the histogram and every dot as the
// residual pass did, here with dots falling into both frame areas.
TEST(RestorePane, UndoesTheResidualPassDotsIncluded) {
  graphics coder, decoder;
  setupscreen(coder);
  setupscreen(decoder);
  residualstate coderstate, decoderstate;
  for (residualstate* s : {&coderstate, &decoderstate}) {
    s->histogram.fill(0);
    s->histogram[100] = 1300;  // the bar of 100 is about to enter the prediction pane's frame area
    s->histogram[101] = 15300;  // and that of 101 the current frame pane's
  }
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      const std::uint32_t h = pixelnoise(7, x, y);
      const auto p = static_cast<std::uint8_t>(h);
      const auto a = static_cast<std::uint8_t>(h % 3 == 0 ? p : h % 3 == 1 ? p + 100 : p + 101);
      putpanepixel(coder, x, y, a, CURRENTPANE);
      putpanepixel(coder, x, y, p, PREDICTIONPANE);
      putpanepixel(decoder, x, y, p, PREDICTIONPANE);
      putpanepixel(decoder, x, y, static_cast<std::uint8_t>(h >> 8), CURRENTPANE);  // the previous frame, say
    }
  residualpane(coderstate, coder, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y)
      putpanepixel(decoder, x, y, getpanepixel(coder, x, y, RESIDUALPANE), RESIDUALPANE);
  restorepane(decoderstate, decoder, RESIDUALPANE, PREDICTIONPANE, CURRENTPANE);
  EXPECT_EQ(coderstate.histogram, decoderstate.histogram);
  int differing = 0, dotsinframe = 0;
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
      differing += getpanepixel(coder, x, y, CURRENTPANE) != getpanepixel(decoder, x, y, CURRENTPANE);
      dotsinframe += getpanepixel(coder, x, y, PREDICTIONPANE) == HISTOGRAMCOLOUR;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(dotsinframe, 0);
  EXPECT_TRUE(std::equal(coder.pixels, coder.pixels + SCREENWIDTH * 342, decoder.pixels));  // upper panes and chart
}

}  // namespace
}  // namespace zoomqt
