// The legend drawn with the screen's own operations and font.
#include "view/legend.h"

#include "runcounts.h"

namespace zoomqt {

namespace {

struct tag {
  std::int16_t x, y;
  const char* text;
};

// Where each part's number goes: beside the part, on ground that is black
// at the ends of the frames shown (above, between or below the features).
constexpr tag TAGS[] = {
    {32, 0, "<1"},     // the frame label, top left
    {196, 104, "2"},   // current frame pane, right of its frame area
    {546, 104, "3"},   // previous frame pane
    {700, 300, "4"},   // prediction pane, below its frame area
    {196, 354, "5"},   // residual pane
    {920, 56, "6>"},   // histogram bars, from x 960 leftwards
    {958, 540, "7>"},  // marker column, x 975
    {1000, 516, "^8"}, // palette bar, x 1000 to 1023, rows 2 to 510
    {546, 354, "9"},   // pane 4
    {896, 354, "9"},   // pane 5
};

constexpr const char* KEY[] = {
    "1 frame label: the frame being worked on, 01 to 44",
    "2 current frame (pane 0): rendered column by column,",
    "  then repaired; the residual's histogram dots may",
    "  fall into it",
    "3 previous frame (pane 1): the frame just finished",
    "4 prediction (pane 2): the centre of the frame before,",
    "  enlarged twofold; the next frame is coded against it",
    "5 residual (pane 3): frame minus prediction, mod 256;",
    "  each coded pixel marked in colour 40",
    "6 histogram: a bar per residual value 1 to 255 (row",
    "  value + 65), one pixel longer per 20 more counts",
    "7 marker column: a point (colour 200) at row n for",
    "  each new highest escape count n",
    "8 palette bar: colours 1 to 255 on the even rows",
    "9 panes 4 and 5: not used (this key is drawn there)",
};

// A screen of the graphics layer to draw a layer on: every pixel clear.
struct layerscreen {
  graphics g;
  layerscreen() {
    std::int16_t driver = DETECT, mode = 0;
    installuserdriver(g, "Svga256", [] { return std::int16_t{SVGA256MODE1024}; });
    initgraph(g, &driver, &mode, "");
    std::fill(g.pixels, g.pixels + std::size_t{SCREENWIDTH} * SCREENHEIGHT, LAYERCLEAR);
  }
  // Text on a black ground one pixel wider than its cells.
  void label(std::int16_t x, std::int16_t y, const char* text) {
    const auto width = static_cast<std::int16_t>(8 * std::string(text).size());
    for (std::int16_t yy = y - 1; yy <= y + 8; ++yy)
      for (std::int16_t xx = x - 1; xx <= x + width; ++xx) putpixel(g, xx, yy, LAYERGROUND);
    setcolor(g, LAYERTEXT);
    outtextxy(g, x, y, text);
  }
  screenlayer layer() const { return {g.pixels, g.pixels + std::size_t{SCREENWIDTH} * SCREENHEIGHT}; }
};

}  // namespace

screenlayer legendlayer() {
  layerscreen s;
  for (const tag& t : TAGS) s.label(t.x, t.y, t.text);
  std::int16_t y = 380;
  for (const char* line : KEY) {
    s.label(360, y, line);
    y += 12;
  }
  return s.layer();
}

screenlayer textlayer(std::int16_t x, std::int16_t y, const std::string& text) {
  layerscreen s;
  s.label(x, y, text.c_str());
  return s.layer();
}

std::uint8_t brightest(const std::array<rgb, 256>& palette) {
  int best = 1, bestsum = -1;
  for (int k = 1; k < 256; ++k) {
    const int sum = palette[k].red + palette[k].green + palette[k].blue;
    if (sum > bestsum) best = k, bestsum = sum;
  }
  return static_cast<std::uint8_t>(best);
}

void layover(const screenlayer& layer, const std::array<rgb, 256>& palette, std::vector<std::uint8_t>& pixels) {
  const std::uint8_t bright = brightest(palette);
  for (std::size_t i = 0; i < pixels.size() && i < layer.size(); ++i)
    pixels[i] = underlayer(pixels[i], layer[i], bright);
}

}  // namespace zoomqt
