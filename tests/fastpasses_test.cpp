// The direct passes after the render against their literal forms, side by
// side from the same screen: the same screen at every progress point, the
// same counts, writer state and file bytes, on screens made to hit the
// passes' edges (the real zoom's frames: fastpassesrealzoom_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "coding/codingstage.h"
#include "coding/quadtree.h"
#include "display/pane.h"
#include "render/repair.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/panefixture.h"
#include "testkit/passsides.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using namespace testkit::passes;

// The residual and the coder from screens drawn for the purpose.
struct codingcase {
  const char* name;
  std::function<void(graphics&, residualstate&, bitwriter&)> draw;
};

void codebothways(const codingcase& c) {
  for (const bool watching : {true, false}) {
    SCOPED_TRACE(std::string(c.name) + (watching ? ", watched" : ""));
    side literal(watching), fast(watching);
    for (side* one : {&literal, &fast}) c.draw(one->g, one->coding.residual, one->coding.writer);
    codeliteral(literal);
    codefast(fast);
    expectsame(literal, fast);
  }
}

using testkit::putpoint;

// Residual D at pane point (x, y): prediction 7, actual 7 + D.
void residualat(graphics& g, int x, int y, int d) {
  putpoint(g, x, y, 7, PREDICTIONPANE);
  putpoint(g, x, y, 7 + d, CURRENTPANE);
}

void flatpanes(graphics& g) {
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) {
      putpoint(g, x, y, 7, CURRENTPANE);
      putpoint(g, x, y, 7, PREDICTIONPANE);
      putpoint(g, x, y, 123, RESIDUALPANE);  // stale
    }
}

// The count just before the first whose dot lands at screen column x.
std::uint16_t countbefore(int x) { return static_cast<std::uint16_t>((960 - x) * 20 - 1); }

TEST(FastPasses, ResidualDotsAheadBehindAndOffTheScreen) {
  // One residual d at (x, y), its counter at count: its dot lands where the name says.
  const struct {
    const char* name;
    int d, x, y;
    std::uint16_t count;
  } single[] = {
      {"dot ahead in the prediction: (191, 0)", 35, 0, 0, 1379},
      {"dot behind in the prediction: (50, 0)", 35, 100, 3, countbefore(750)},
      {"dot ahead in the current frame: (100, 0)", 35, 0, 5, countbefore(100)},
      {"dot behind in the current frame: (20, 0)", 35, 150, 9, countbefore(20)},
      {"dot on the current pixel", 35, 0, 0, 19200},
  };
  for (const auto& c : single)
    codebothways({c.name, [&c](graphics& g, residualstate& r, bitwriter&) {
                    flatpanes(g);
                    r.histogram[static_cast<std::size_t>(c.d)] = c.count;
                    residualat(g, c.x, c.y, c.d);
                  }});
  const codingcase cases[] = {
      {"dots further down and further up the same column",
       [](graphics& g, residualstate& r, bitwriter&) {
         flatpanes(g);
         r.histogram[140] = countbefore(50);  // row 205 = pane row 105, below (50, 100)
         residualat(g, 50, 100, 140);
         r.histogram[40] = countbefore(60);  // row 105 = pane row 5, above (60, 100)
         residualat(g, 60, 100, 40);
       }},
      {"dots in the previous frame's area",
       [](graphics& g, residualstate& r, bitwriter&) {
         flatpanes(g);
         r.histogram[100] = 8380;
         for (int y = 0; y < FRAMESIZE; ++y) residualat(g, 3, y, 100);
       }},
      {"counts wrap at 65536 and dots leave the screen",
       [](graphics& g, residualstate& r, bitwriter&) {
         flatpanes(g);
         r.histogram[2] = 65534;
         r.histogram[3] = 19218;
         r.histogram[4] = 65532;  // its last count this frame is the one that wraps
         for (int y = 0; y < 4; ++y) {
           residualat(g, 10, y, 2);
           residualat(g, 11, y, 3);
           residualat(g, 12, y, 4);
         }
       }},
      {"noise over every pane with counts everywhere",  // dots all over the three upper panes
       [](graphics& g, residualstate& r, bitwriter&) {
         for (int x = 0; x < FRAMESIZE; ++x)
           for (int y = 0; y < FRAMESIZE; ++y) {
             const std::uint32_t n = pixelnoise(7, x, y);
             putpoint(g, x, y, static_cast<int>(n & 255), CURRENTPANE);
             putpoint(g, x, y, (n & 0x300) == 0 ? static_cast<int>(n & 255) : static_cast<int>((n >> 8) & 255),
                 PREDICTIONPANE);
           }
         for (int d = 0; d < 256; ++d) r.histogram[d] = static_cast<std::uint16_t>(pixelnoise(8, d, 0) % 20000);
       }},
  };
  for (const auto& c : cases) codebothways(c);
}

TEST(FastPasses, QuadtreeEdges) {
  std::vector<codingcase> cases = {
      {"all empty", [](graphics& g, residualstate&, bitwriter&) { flatpanes(g); }},
      {"every pixel a 13-bit code",
       [](graphics& g, residualstate&, bitwriter&) {
         for (int x = 0; x < FRAMESIZE; ++x)
           for (int y = 0; y < FRAMESIZE; ++y) putpoint(g, x, y, 10 + (x * 192 + y) % 238, CURRENTPANE);
       }},
      {"every leaf value",
       [](graphics& g, residualstate&, bitwriter&) {
         for (int x = 0; x < FRAMESIZE; ++x)
           for (int y = 0; y < FRAMESIZE; ++y) putpoint(g, x, y, (x + 3 * y) % 256, CURRENTPANE);
       }},
      {"pending bits from before",
       [](graphics& g, residualstate&, bitwriter& w) {
         w.bitbuffer = 0xF5;  // the low three are pending, the rest stale
         w.bitcount = 3;
         w.bytecount = 70000;
         residualat(g, 40, 40, 1);
       }},
      {"stale bits after a reset",
       [](graphics& g, residualstate&, bitwriter& w) {
         w.bitbuffer = 0xA5;
         residualat(g, 170, 190, 200);
       }},
  };
  for (const auto& c : cases) codebothways(c);
}

TEST(FastPasses, ASinglePixelAtEveryPointOfABlock) {
  // Straight into the residual pane: each frame puts one pixel into every
  // block, each block at another point, until every point has had its turn.
  constexpr int POINTS = BLOCKSIZE * BLOCKSIZE, BLOCKS = BLOCKSPERFRAME;
  for (int first = 0; first < POINTS; first += BLOCKS) {
    side literal, fast;
    for (side* one : {&literal, &fast})
      for (int b = 0; b < BLOCKS && first + b < POINTS; ++b) {
        const int at = first + b;
        putpoint(one->g, b % BLOCKSPERROW * BLOCKSIZE + at / BLOCKSIZE, b / BLOCKSPERROW * BLOCKSIZE + at % BLOCKSIZE, 1 + at % 255, RESIDUALPANE);
      }
    codeframe(literal.coding.writer, literal.g, literal.coding.stream);
    codeframefast(fast.coding.writer, fast.g, fast.coding.stream);
    SCOPED_TRACE("points from " + std::to_string(first));
    expectsame(literal, fast);
  }
}

TEST(FastPasses, TheLargestBlockAndAnEmptyOne) {
  side fast;
  flatpanes(fast.g);
  for (int x = 0; x < BLOCKSIZE; ++x)
    for (int y = 0; y < BLOCKSIZE; ++y) residualat(fast.g, x, y, 10 + (x * 32 + y) % 238);
  codefast(fast);
  const auto stream = fast.finish().first;
  ASSERT_EQ(stream.size(), 1835u + 35u);
  EXPECT_TRUE(std::all_of(stream.begin() + 1835, stream.end(), [](unsigned char b) { return b == 0; }));
}

// Repair, copy and zoom, and the key frame, over screens full of noise with
// black pixels sprinkled in: lone ones (filled), pairs (left alone), and
// all along the pane areas' edges.
void noisyscreen(graphics& g, int seed) {
  for (int y = 0; y < SCREENHEIGHT; ++y)
    for (int x = 0; x < SCREENWIDTH; ++x) {
      const std::uint32_t n = pixelnoise(seed, x, y);
      g.pixels[y * SCREENWIDTH + x] = (n & 7) == 0 ? 0 : static_cast<std::uint8_t>(n >> 8);
    }
}

TEST(FastPasses, RepairCopyZoomAndKeyFrameOverNoise) {
  for (int seed = 0; seed < 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    side literal, fast;
    for (side* one : {&literal, &fast}) noisyscreen(one->g, seed);
    keyframeliteral(literal);
    keyframefast(fast);
    repairliteral(literal);
    repairfast(fast);
    ASSERT_TRUE(samescreens(literal, fast));
    copyandzoomliteral(literal);
    copyandzoomfast(fast);
    expectsame(literal, fast);
  }
}

TEST(FastPasses, SynthesisedRunsCodeAsTheLiteralForms) {
  // The real zoom's bars never reach a frame area; these runs' bars sweep
  // the upper panes every frame and their counters wrap: the coding stage
  // in both forms over the same FRAMECOUNT frames.
  for (const bool watching : {true, false}) {
    for (const auto pixel : {sparsepixel, shiftingpixel}) {
      SCOPED_TRACE(watching ? "watched" : "unwatched");
      side literal(watching), fast(watching);
      int dotsinframes = 0;  // frames begun with a count whose next dot lands in an upper frame area
      for (int k = 0; k < FRAMECOUNT; ++k) {
        const auto& counts = literal.coding.residual.histogram;
        if (std::any_of(counts.begin() + 35, counts.begin() + 227, [](std::uint16_t n) {
              return (n >= 1379 && n < 5219) || (n >= 8379 && n < 12219) || (n >= 15379 && n < 19219);
            }))
          ++dotsinframes;
        for (side* one : {&literal, &fast})
          for (int x = 0; x < FRAMESIZE; ++x)
            for (int y = 0; y < FRAMESIZE; ++y) putpoint(one->g, x, y, pixel(k, x, y), CURRENTPANE);
        if (k == 0) {
          keyframeliteral(literal);
          keyframefast(fast);
        } else {
          codeliteral(literal);
          codefast(fast);
        }
        copyandzoomliteral(literal);
        copyandzoomfast(fast);
        if (k >= 1) {
          recordframelength(literal.coding);
          recordframelength(fast.coding);
        }
        ASSERT_TRUE(samescreens(literal, fast)) << "frame " << k;
      }
      expectsame(literal, fast);
      EXPECT_EQ(literal.files.contents(SIZEFILE), fast.files.contents(SIZEFILE));
      if (pixel == shiftingpixel) {
        EXPECT_GT(dotsinframes, 10);
      }
    }
  }
}

}  // namespace
}  // namespace zoomqt
