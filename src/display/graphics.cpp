// The graphics device's operations over an indexed framebuffer.
#include "display/graphics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/font8x8.h"

namespace zoomqt {

namespace {

class privatescreen final : public screenstore {
 public:
  std::uint8_t* pixels() override { return pixelmemory.data(); }
  rgb* palette() override { return palettememory.data(); }

 private:
  std::vector<std::uint8_t> pixelmemory = std::vector<std::uint8_t>(SCREENWIDTH * SCREENHEIGHT, 0);
  std::array<rgb, 256> palettememory{};
};

bool samename(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

// User drivers are numbered after the library's ten built-in ones.
constexpr std::int16_t FIRSTUSERDRIVER = 11;

std::int16_t detectsvga256mode() { return SVGA256MODE1024; }

}  // namespace

std::unique_ptr<screenstore> makeprivatescreen() { return std::make_unique<privatescreen>(); }

void graphicsnotinitialized() {
  std::fputs("\nBGI Error: Graphics not initialized (use 'initgraph')\n\n", stdout);
  std::fflush(stdout);
  std::exit(255);
}

void openscreen(graphics& g) {
  std::int16_t driver = DETECT, mode = 0;
  installuserdriver(g, "Svga256", detectsvga256mode);
  initgraph(g, &driver, &mode, "");
}

std::int16_t installuserdriver(graphics& g, std::string_view name, detectroutine detect) {
  for (std::size_t i = 0; i < g.userdrivers.size(); ++i)
    if (samename(g.userdrivers[i].name, name)) {
      g.userdrivers[i].detect = detect;
      return static_cast<std::int16_t>(FIRSTUSERDRIVER + i);
    }
  g.userdrivers.push_back({std::string(name), detect});
  return static_cast<std::int16_t>(FIRSTUSERDRIVER + g.userdrivers.size() - 1);
}

void initgraph(graphics& g, std::int16_t* driver, std::int16_t* mode, const char* /*path*/) {
  // Only auto-detection is provided: the system never names a driver itself.
  if (*driver != DETECT) {
    *driver = -1;
    return;
  }
  for (std::size_t i = 0; i < g.userdrivers.size(); ++i) {
    const userdriver& d = g.userdrivers[i];
    const std::int16_t answer = d.detect ? d.detect() : -1;
    if (answer < 0) continue;
    const bool canload = std::any_of(g.loadable.begin(), g.loadable.end(),
                                     [&](const std::string& n) { return samename(n, d.name); });
    if (!canload || answer != SVGA256MODE1024) break;  // the chosen driver fails to open
    *driver = static_cast<std::int16_t>(FIRSTUSERDRIVER + i);
    *mode = answer;
    g.mode = answer;
    g.pixels = g.store->pixels();
    g.palette = g.store->palette();
    std::fill_n(g.pixels, SCREENWIDTH * SCREENHEIGHT, std::uint8_t{0});
    std::fill_n(g.palette, 256, rgb{});
    g.colour = 255;
    g.open = true;
    g.store->changed();
    return;
  }
  *driver = -1;
}

void setpalette(graphics& /*g*/, std::int16_t /*index*/, std::int16_t /*colour*/) {
  // Pixel values index the palette directly on this device: value k always
  // shows entry k, which is what the system asks of setpalette (k, k).
}

void setrgbpalette(graphics& g, std::int16_t colour, std::int16_t red, std::int16_t green, std::int16_t blue) {
  if (!g.open) graphicsnotinitialized();
  auto component = [](std::int16_t c) { return static_cast<std::uint8_t>(c & 63); };
  g.palette[colour & 255] = {component(red), component(green), component(blue)};
  g.store->changed();
}

void setcolor(graphics& g, std::int16_t colour) {
  if (!g.open) graphicsnotinitialized();
  g.colour = static_cast<std::uint8_t>(colour);
}

void line(graphics& g, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!g.open) graphicsnotinitialized();
  // Bresenham, both end points included.
  int x = x1, y = y1;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    putpixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), g.colour);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void outtextxy(graphics& g, std::int16_t x, std::int16_t y, const char* text) {
  if (!g.open) graphicsnotinitialized();
  // Glyphs are drawn in the current colour; the cell around them is left as it is.
  for (int i = 0; text[i] != '\0'; ++i) {
    const auto& glyph = font8x8[static_cast<unsigned char>(text[i]) & 127];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col))
          putpixel(g, static_cast<std::int16_t>(x + 8 * i + col), static_cast<std::int16_t>(y + row), g.colour);
  }
}

}  // namespace zoomqt
