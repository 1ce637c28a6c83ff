// The 8 x 8 font: the glyph table's own rules (ink, blanks, distinct
// glyphs, the spacing column and the foot row), and outtextxy drawing exactly
// a glyph's pixels into its cell and nothing around it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>

#include "display/font8x8.h"
#include "display/graphics.h"

namespace zoomqt {
namespace {

bool lit(const glyph8x8& glyph, int col, int row) { return (glyph[row] & (0x80 >> col)) != 0; }

int inkcount(const glyph8x8& glyph) {
  int count = 0;
  for (std::uint8_t row : glyph) count += std::popcount(row);
  return count;
}

std::string shown(unsigned code) { return "code " + std::to_string(code) + " '" + static_cast<char>(code) + "'"; }

TEST(FontTable, PrintableGlyphsHaveInkAndOnlySpaceIsBlank) {
  EXPECT_EQ(inkcount(font8x8[' ']), 0);
  for (unsigned code = 0x21; code <= 0x7E; ++code) EXPECT_GT(inkcount(font8x8[code]), 0) << shown(code);
}

TEST(FontTable, ControlCodesAndDeleteAreBlank) {
  for (unsigned code = 0; code < 0x20; ++code) EXPECT_EQ(inkcount(font8x8[code]), 0) << "code " << code;
  EXPECT_EQ(inkcount(font8x8[0x7F]), 0);
}

TEST(FontTable, PrintableGlyphsAreAllDistinct) {
  std::map<glyph8x8, unsigned> firstwith;
  for (unsigned code = 0x20; code <= 0x7E; ++code) {
    const auto [at, isnew] = firstwith.emplace(font8x8[code], code);
    EXPECT_TRUE(isnew) << shown(code) << " looks like " << shown(at->second);
  }
}

TEST(FontTable, DigitsArePairwiseDistinct) {
  for (char a = '0'; a <= '9'; ++a)
    for (char b = static_cast<char>(a + 1); b <= '9'; ++b)
      EXPECT_NE(font8x8[a], font8x8[b]) << a << " and " << b;
}

// Column 7 is the gap between neighbouring characters; row 7 is left to
// descenders, so digits and capitals end one row above the cell's foot.
TEST(FontTable, GlyphsKeepTheSpacingColumnAndDigitsAndCapitalsTheFootRow) {
  for (unsigned code = 0x20; code <= 0x7E; ++code)
    for (int row = 0; row < 8; ++row) EXPECT_FALSE(lit(font8x8[code], 7, row)) << shown(code) << " row " << row;
  const std::string upright = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char c : upright)
    for (int col = 0; col < 8; ++col) EXPECT_FALSE(lit(font8x8[c], col, 7)) << c << " col " << col;
}

// An open screen whose pixels carry a pattern that no glyph colour matches,
// so any pixel text drawing touches shows.
class TextDrawing : public ::testing::Test {
 protected:
  static constexpr std::uint8_t INK = 200;  // not the colour initgraph leaves

  void SetUp() override {
    openscreen(screen);
    ASSERT_TRUE(screen.open);
    setcolor(screen, INK);
    paintpattern();
  }

  void paintpattern() {
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 140; ++x) putpixel(screen, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), pattern(x, y));
  }

  static std::uint8_t pattern(int x, int y) { return static_cast<std::uint8_t>(1 + (x + 3 * y) % 7); }

  std::uint8_t at(int x, int y) const { return getpixel(screen, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)); }

  graphics screen;
};

TEST_F(TextDrawing, EachDigitDrawsExactlyItsGlyphInsideItsCell) {
  constexpr int left = 100, top = 20;
  for (char digit = '0'; digit <= '9'; ++digit) {
    paintpattern();
    const char text[] = {digit, '\0'};
    outtextxy(screen, left, top, text);
    for (int y = top - 8; y < top + 16; ++y)
      for (int x = left - 8; x < left + 16; ++x) {
        const bool incell = x >= left && x < left + 8 && y >= top && y < top + 8;
        const bool ink = incell && lit(font8x8[digit], x - left, y - top);
        EXPECT_EQ(at(x, y), ink ? INK : pattern(x, y)) << digit << " at (" << x << ", " << y << ")";
      }
  }
}

// The frame label: "44" at the top-left corner, inside the 30 x 10 area the
// zoom clears before each label.
TEST_F(TextDrawing, FrameLabelLightsOnlyItsGlyphPixels) {
  outtextxy(screen, 0, 0, "44");
  int inked = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool ink = x < 16 && y < 8 && lit(font8x8['4'], x % 8, y);
      inked += ink;
      EXPECT_EQ(at(x, y), ink ? INK : pattern(x, y)) << "(" << x << ", " << y << ")";
    }
  EXPECT_EQ(inked, 2 * inkcount(font8x8['4']));
  EXPECT_GT(inked, 0);
}

}  // namespace
}  // namespace zoomqt
