// The graphics layer: framebuffer access and drivers.
#include <gtest/gtest.h>

#include <numeric>

#include "app/setupscreen.h"
#include "display/graphics.h"

namespace zoomqt {
namespace {


// Exercises pixel access, line drawing and driver detection on graphics objects that each test
// builds for itself. The framebuffer tests open a screen, draw, and read the result back through
// getpixel, with screensum totalling the pixels so that a stray write shows as a changed sum. The
// driver tests register detection callbacks, call initgraph, and look at the open flag and the
// numbers it writes back.
std::uint64_t screensum(const graphics& g) {
  return std::accumulate(g.pixels, g.pixels + SCREENWIDTH * SCREENHEIGHT, std::uint64_t{0});
}

TEST(Framebuffer, PointsOffTheScreenChangeNothingAndReadZero) {
  graphics g;
  openscreen(g);
  const std::uint64_t before = screensum(g);
  // Points just past each edge matter most: with rows of 1024 pixels stored one after another, an
  // unchecked (1024, 0) would land on (0, 1).
  const std::pair<int, int> offscreen[] = {{-1, 0}, {0, -1}, {-1, -1}, {1024, 0}, {0, 768}, {1023, 768}, {-32768, 5}};
  for (auto [x, y] : offscreen) {
    putpixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 77);
    EXPECT_EQ(getpixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 0) << x << "," << y;
  }
  EXPECT_EQ(screensum(g), before);
}

TEST(Framebuffer, GetpixelAnswersEveryValueStored) {
  graphics g;
  openscreen(g);
  for (int v = 0; v < 256; ++v) {
    // Gives each value its own pixel, from (0, 767) for 0 to (1020, 512) for 255.
    const auto x = static_cast<std::int16_t>(v * 4), y = static_cast<std::int16_t>(767 - v);
    putpixel(g, x, y, static_cast<std::uint8_t>(v));
    ASSERT_EQ(getpixel(g, x, y), v);
  }
}

TEST(Framebuffer, LineIncludesBothEnds) {
  graphics g;
  openscreen(g);
  setcolor(g, 9);
  line(g, 10, 700, 20, 705);
  EXPECT_EQ(getpixel(g, 10, 700), 9);
  EXPECT_EQ(getpixel(g, 20, 705), 9);
  EXPECT_EQ(getpixel(g, 9, 700), 0);
  EXPECT_EQ(getpixel(g, 21, 705), 0);
  // The window extends beyond the line on all sides, so extra pixels near it are counted too:
  // columns 10 to 20 make 11.
  int drawn = 0;
  for (int x = 0; x < 40; ++x)
    for (int y = 690; y < 720; ++y) drawn += getpixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 9;
  EXPECT_EQ(drawn, 11);  // one pixel per column of an x-major line
}

TEST(Drivers, DetectOpensTheFirstDriverThatAnswers) {
  graphics g;
  // A negative answer means no such hardware, so detection must pass on to the next driver, whose
  // answer 4 becomes the mode.
  installuserdriver(g, "Absent", [] { return std::int16_t{-11}; });
  const std::int16_t number = installuserdriver(g, "SVGA256", [] { return std::int16_t{4}; });
  std::int16_t driver = DETECT, mode = 0;
  initgraph(g, &driver, &mode, "");
  EXPECT_TRUE(g.open);
  EXPECT_EQ(driver, number);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(g.colour, 255);
}

TEST(Drivers, ScreenStaysClosedWithoutAUsableDriver) {
  struct scenario {
    const char* what;
    bool registered;
    bool loadable;
  } const scenarios[] = {{"nothing registered", false, true}, {"driver file missing", true, false}};
  for (const auto& s : scenarios) {
    graphics g;
    // The driver stays registered and its detection can still answer, but there is nothing left to
    // load.
    if (!s.loadable) g.loadable.clear();
    if (s.registered) installuserdriver(g, "Svga256", detectsvga);
    std::int16_t driver = DETECT, mode = 0;
    initgraph(g, &driver, &mode, "");
    EXPECT_FALSE(g.open) << s.what;
    // Failure comes back through the driver variable, where a negative number replaces DETECT.
    EXPECT_LT(driver, 0) << s.what;
  }
}

}  // namespace
}  // namespace zoomqt
