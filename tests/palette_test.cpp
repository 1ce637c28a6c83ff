// The palette, the palette bar and the frame label.
#include <gtest/gtest.h>

#include <string>

#include "app/palette.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"

namespace zoomqt {
namespace {

// One colour number k with the red, green and blue expected for it; a component that is -1 is
// skipped, which cannot hide a real expectation because the expected values are 0 or more.
struct colourrow {
  int k;
  int red, green, blue;  // -1: not checked
};

TEST(Palette, KnownRows) {
  const colourrow rows[] = {
      {1, 3, 6, 8},       {255, 59, 37, 50},
      {29, 62, -1, -1},   // 62.99995...: cut, not rounded
      {58, 0, -1, -1},    {98, -1, 0, -1},   {158, -1, -1, 0},
  };
  for (const auto& r : rows) {
    const rgb c = palettecolour(r.k);
    if (r.red >= 0) {
      EXPECT_EQ(c.red, r.red) << "colour " << r.k;
    }
    if (r.green >= 0) {
      EXPECT_EQ(c.green, r.green) << "colour " << r.k;
    }
    if (r.blue >= 0) {
      EXPECT_EQ(c.blue, r.blue) << "colour " << r.k;
    }
  }
}

// Colour 0 is left out here; the set-up test below checks it. Together with the row for colour 29,
// this pins 62 as the highest value reached, since 62.99995 loses its fraction instead of becoming
// 63.
TEST(Palette, NoComponentReaches63) {
  for (int k = 1; k <= 255; ++k) {
    const rgb c = palettecolour(k);
    EXPECT_LE(std::max({c.red, c.green, c.blue}), 62) << "colour " << k;
  }
}

TEST(SetUp, LoadsThePaletteAndDrawsTheBar) {
  graphics g;
  setupscreen(g);
  ASSERT_TRUE(g.open);
  EXPECT_EQ(g.colour, 255);
  EXPECT_EQ(g.palette[0].red + g.palette[0].green + g.palette[0].blue, 0);
  for (int k = 1; k <= 255; ++k) {
    const rgb want = palettecolour(k);
    EXPECT_EQ(g.palette[k].red, want.red);
    EXPECT_EQ(g.palette[k].green, want.green);
    EXPECT_EQ(g.palette[k].blue, want.blue);
  }
  for (int y = 0; y < SCREENHEIGHT; ++y)
    for (int x = 990; x < SCREENWIDTH; ++x) {
      // Colour k lies on row 2k from column 1000 to the right edge, so row 2 holds 1 and row 510
      // holds 255. The odd rows between, and the ten columns before 1000, must stay 0.
      const bool bar = x >= 1000 && y >= 2 && y <= 510 && y % 2 == 0;
      ASSERT_EQ(getpixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), bar ? y / 2 : 0)
          << x << "," << y;
    }
}

TEST(SetUp, PaneReadsSeeTheBar) {
  graphics g;
  setupscreen(g);
  struct point {
    int x, y, pane, value;
  } const points[] = {{300, 0, 2, 50}, {319, 238, 2, 169}, {300, 1, 2, 0}, {300, 0, 5, 175}, {319, 160, 5, 255}};
  for (const auto& p : points)
    EXPECT_EQ(getpanepixel(g, static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y),
                           static_cast<std::uint8_t>(p.pane)),
              p.value)
        << "pane " << p.pane << " (" << p.x << "," << p.y << ")";
}

TEST(FrameLabel, CountsFrom01To44WithACarry) {
  char label[3] = {'0', '1', '\0'};
  std::vector<std::string> seen;
  for (int k = 0; k < FRAMECOUNT; ++k) {
    // The label is stored before it is advanced in place, so the last one seen is 44 while the
    // buffer already holds 45.
    seen.emplace_back(label);
    advanceframelabel(label);
  }
  EXPECT_EQ(seen[0], "01");
  EXPECT_EQ(seen[8], "09");
  EXPECT_EQ(seen[9], "10");
  EXPECT_EQ(seen[19], "20");
  EXPECT_EQ(seen[FRAMECOUNT - 1], "44");
  EXPECT_STREQ(label, "45");
  for (int k = 0; k < FRAMECOUNT; ++k) EXPECT_EQ(std::stoi(seen[k]), k + 1);
}

}  // namespace
}  // namespace zoomqt
