// Pane access, clipping, copy and enlargement.
#include <gtest/gtest.h>

#include "app/setupscreen.h"
#include "display/pane.h"
#include "testkit/panefixture.h"

namespace zoomqt {
namespace {

class Panes : public testkit::panefixture {
 protected:
  // A pattern no two neighbouring points share.
  static std::uint8_t pattern(int x, int y) { return static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 251); }
  // Adding the pane number shifts the pattern by one column per pane, so the same point differs
  // between neighbouring panes and a read from the wrong one shows. The pattern runs from 1 to
  // 251, so 0 never passes for a filled point.
  void fillpane(std::uint8_t pane, int width, int height) {
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        put(x, y, pattern(x + pane, y), pane);
  }
};

TEST_F(Panes, OutsideThePaneAreaNothingIsDrawnAndZeroIsRead) {
  // The screen points just outside pane 1 all hold something.
  for (int x = 340; x < 680; ++x)
    for (int y = 90; y < 350; ++y) putpixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 33);
  // Each point lies one step past a different edge: right, left, bottom, top. Pane 1 starts at
  // screen point (350,100), so (320,0) is (670,100), inside the area filled with 33. The read must
  // still give 0, and the write of 99 must leave the 33 alone.
  const std::pair<int, int> outside[] = {{320, 0}, {-1, 0}, {0, 240}, {0, -1}};
  for (auto [x, y] : outside) {
    putpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 99, PREVIOUSPANE);
    EXPECT_EQ(at(x, y, PREVIOUSPANE), 0) << x << "," << y;
    EXPECT_EQ(getpixel(g, static_cast<std::int16_t>(350 + x), static_cast<std::int16_t>(100 + y)), 33);
  }
}

// Panes are numbered row by row, three to a row, 350 columns and 250 rows apart, the first at
// (0,100). Pane 4 is the second of the second row, hence (350,350).
TEST_F(Panes, OriginsFollowTheGrid) {
  const struct {
    std::uint8_t pane;
    int x0, y0;
  } origins[] = {{0, 0, 100}, {1, 350, 100}, {2, 700, 100}, {3, 0, 350}, {4, 350, 350}, {5, 700, 350}};
  for (const auto& o : origins) {
    putpanepixel(g, 5, 6, 123, o.pane);
    EXPECT_EQ(getpixel(g, static_cast<std::int16_t>(o.x0 + 5), static_cast<std::int16_t>(o.y0 + 6)), 123);
  }
  putpanepixel(g, 191, 191, 17, RESIDUALPANE);  // the lowest point any pane operation writes
  EXPECT_EQ(getpixel(g, 191, 541), 17);
}

// A frame read out of a pane is that pane's frame area, row by row, and
// nothing of the pane area around it or of the pane beside it.
TEST_F(Panes, AFrameReadOutIsThatPanesFrameAreaRowByRow) {
  // Both panes are filled, margins included, before either is read, so a read that strays into the
  // other pane or past the frame area meets different values.
  for (const std::uint8_t pane : {PREVIOUSPANE, PREDICTIONPANE}) fillpane(pane, PANEWIDTH, PANEHEIGHT);
  for (const std::uint8_t pane : {PREVIOUSPANE, PREDICTIONPANE}) {
    SCOPED_TRACE("pane " + std::to_string(pane));
    const framepixels f = getpaneframe(g, pane);
    for (int x = 0; x < FRAMESIZE; ++x)
      for (int y = 0; y < FRAMESIZE; ++y) {
        ASSERT_EQ(f[static_cast<std::size_t>(y * FRAMESIZE + x)], pattern(x + pane, y)) << x << "," << y;
        ASSERT_EQ(framepixel(f, x, y), at(x, y, pane)) << x << "," << y;
      }
  }
}

TEST_F(Panes, CopyCopiesTheFrameAreaOnly) {
  fillpane(CURRENTPANE, PANEWIDTH, PANEHEIGHT);
  // The margin of the target gets 250 while the source has its pattern there, so a copy that ran
  // past the frame area would overwrite it.
  for (int x = 0; x < PANEWIDTH; ++x)
    for (int y = 0; y < PANEHEIGHT; ++y)
      if (x >= FRAMESIZE || y >= FRAMESIZE)
        putpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 250, PREVIOUSPANE);
  copypane(g, CURRENTPANE, PREVIOUSPANE);
  for (int x = 0; x < PANEWIDTH; ++x)
    for (int y = 0; y < PANEHEIGHT; ++y) {
      const bool frame = x < FRAMESIZE && y < FRAMESIZE;
      ASSERT_EQ(at(x, y, PREVIOUSPANE), frame ? at(x, y, CURRENTPANE) : 250) << x << "," << y;
    }
  // Source and target may be the same pane; the copy must then leave the frame as it was.
  copypane(g, CURRENTPANE, CURRENTPANE);
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) ASSERT_EQ(at(x, y, CURRENTPANE), pattern(x, y));
}

TEST_F(Panes, ZoomEnlargesTheCentreTwofold) {
  fillpane(CURRENTPANE, FRAMESIZE, FRAMESIZE);
  // The columns right of the target's frame area are saved first, whatever they hold, and compared
  // after the zoom, which must not spill into them.
  std::uint8_t outside[PANEWIDTH - FRAMESIZE][FRAMESIZE];
  for (int x = FRAMESIZE; x < PANEWIDTH; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) outside[x - FRAMESIZE][y] = at(x, y, PREDICTIONPANE);
  zoompane(g, CURRENTPANE, PREDICTIONPANE);
  // The source is the middle 96 by 96 points, starting at (192 - 96) / 2 = 48, and each fills a 2
  // by 2 square. Halving rounds down, so x = 190 and 191 both read column 48 + 95 = 143.
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) ASSERT_EQ(at(x, y, PREDICTIONPANE), at(48 + x / 2, 48 + y / 2, CURRENTPANE));
  EXPECT_EQ(at(1, 1, PREDICTIONPANE), at(48, 48, CURRENTPANE));
  EXPECT_EQ(at(190, 191, PREDICTIONPANE), at(143, 143, CURRENTPANE));
  for (int x = FRAMESIZE; x < PANEWIDTH; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) ASSERT_EQ(at(x, y, PREDICTIONPANE), outside[x - FRAMESIZE][y]);
}

}  // namespace
}  // namespace zoomqt
