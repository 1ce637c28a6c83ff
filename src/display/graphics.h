// The graphics device: an indexed framebuffer of 1024 x 768 8-bit pixels with
// 256 palette entries of 6-bit components, and the small set of operations the
// system draws with. The operations keep the names and argument orders of the
// graphics library the system was written for; each takes the screen it works
// on as its first argument, so every run owns its own screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/drawprogress.h"

namespace zoomqt {

inline constexpr int SCREENWIDTH = 1024;
inline constexpr int SCREENHEIGHT = 768;

// The driver number that asks initgraph to auto-detect.
inline constexpr std::int16_t DETECT = 0;

// A driver's detect routine: answers the mode to use, or a negative value
// when the driver's hardware is absent.
using detectroutine = std::int16_t (*)();

// One palette entry, components 0..63.
struct rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
};

// Where the pixels and the palette live. The default is private memory; a
// store may also publish them where another program can watch them.
class screenstore {
 public:
  virtual ~screenstore() = default;
  virtual std::uint8_t* pixels() = 0;  // SCREENWIDTH * SCREENHEIGHT, row by row
  virtual rgb* palette() = 0;          // 256 entries
  // Called when the palette changed (the screen opened, an entry set): a
  // publishing store shows it at the next progress point. The frame's end
  // reaches it as a progress point of its own.
  virtual void changed() {}
  // The watcher that publishes the picture at progress points, or none.
  // The run installs it as its screen's watcher; a pacer wraps it and
  // tells it each point first.
  virtual drawwatcher* publisher() { return nullptr; }
};

std::unique_ptr<screenstore> makeprivatescreen();

struct userdriver {
  std::string name;
  detectroutine detect;
};

struct graphics {
  // Drivers this layer can load, by name (compared without regard to case):
  // the counterpart of the driver files in the driver path.
  std::vector<std::string> loadable{"Svga256"};
  // Drivers registered with installuserdriver, in order.
  std::vector<userdriver> userdrivers;

  // Set by a successful initgraph.
  bool open = false;
  std::int16_t mode = -1;
  std::uint8_t colour = 255;  // current drawing colour

  std::unique_ptr<screenstore> store = makeprivatescreen();
  std::uint8_t* pixels = nullptr;  // valid while open
  rgb* palette = nullptr;          // valid while open

  // Told at each progress point of the drawing; none by default.
  drawwatcher* watcher = nullptr;
};

inline void drawprogress(graphics& g, progresspoint where) {
  if (g.watcher != nullptr) g.watcher->progress(where);
}

// The one mode of the "Svga256" driver this layer provides: 1024 x 768, 256 colours.
inline constexpr std::int16_t SVGA256MODE1024 = 4;

// Opens g for drawing of its own, not a run's: registers "Svga256" with a
// detect routine that answers its one mode and opens it by auto-detection,
// as the run's set-up does before it loads its palette. Every pixel is 0,
// every palette entry black, the current colour 255. The screen in the
// store g has (private memory unless given another).
void openscreen(graphics& g);

// Registers a driver and its detect routine; answers the driver's number.
std::int16_t installuserdriver(graphics& g, std::string_view name, detectroutine detect);

// With *driver == DETECT, asks the registered detect routines in order and
// opens the first driver that answers 0 or more, in that mode; writes the
// chosen driver and mode back. When nothing can be opened the screen stays
// closed and *driver is set negative; nothing else reports it.
void initgraph(graphics& g, std::int16_t* driver, std::int16_t* mode, const char* path);

void setpalette(graphics& g, std::int16_t index, std::int16_t colour);
void setrgbpalette(graphics& g, std::int16_t colour, std::int16_t red, std::int16_t green, std::int16_t blue);
void setcolor(graphics& g, std::int16_t colour);
void line(graphics& g, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void outtextxy(graphics& g, std::int16_t x, std::int16_t y, const char* text);

// Any drawing on a screen that never opened ends the program the way the
// graphics library does: its message on standard output and status 255.
[[noreturn]] void graphicsnotinitialized();

inline bool onscreen(int x, int y) {
  return x >= 0 && x < SCREENWIDTH && y >= 0 && y < SCREENHEIGHT;
}

// Stores a pixel value; a point off the screen is ignored.
inline void putpixel(graphics& g, std::int16_t x, std::int16_t y, std::uint8_t value) {
  if (!g.open) graphicsnotinitialized();
  if (onscreen(x, y)) g.pixels[y * SCREENWIDTH + x] = value;
}

// The value last stored at a point of the screen; 0 off the screen.
inline std::uint8_t getpixel(const graphics& g, std::int16_t x, std::int16_t y) {
  if (!g.open) graphicsnotinitialized();
  return onscreen(x, y) ? g.pixels[y * SCREENWIDTH + x] : 0;
}

}  // namespace zoomqt
