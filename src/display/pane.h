// The pane grid: six 320 x 240 rectangles of the screen, two rows of three,
// through which all image work reads and writes. The screen is the only image
// store, so a pane read sees whatever was last drawn at that screen point,
// by a pane operation or directly.
//
//   pane p's origin: x0 = (p mod 3) * 350, y0 = (p div 3) * 250 + 100
//
//   0 current frame (0,100)   1 previous frame (350,100)   2 prediction (700,100)
//   3 residual      (0,350)   4 unused         (350,350)   5 unused     (700,350)
//
// Each pane's frame area is the 192 x 192 square at its top-left corner.
#pragma once

#include <array>
#include <cstdint>

#include "display/graphics.h"
#include "runcounts.h"

namespace zoomqt {

inline constexpr int PANEWIDTH = 320;
inline constexpr int PANEHEIGHT = 240;

inline constexpr std::uint8_t CURRENTPANE = 0;
inline constexpr std::uint8_t PREVIOUSPANE = 1;
inline constexpr std::uint8_t PREDICTIONPANE = 2;
inline constexpr std::uint8_t RESIDUALPANE = 3;

inline constexpr int paneoriginx(std::uint8_t pane) { return (pane % 3) * 350; }
inline constexpr int paneoriginy(std::uint8_t pane) { return (pane / 3) * 250 + 100; }

inline constexpr bool inpane(int x, int y) { return x >= 0 && x < PANEWIDTH && y >= 0 && y < PANEHEIGHT; }

// Stores colour at pane point (x, y); a point outside the pane area is dropped.
inline void putpanepixel(graphics& g, std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint8_t pane) {
  if (inpane(x, y))
    putpixel(g, static_cast<std::int16_t>(paneoriginx(pane) + x), static_cast<std::int16_t>(paneoriginy(pane) + y),
             colour);
}

// The value at pane point (x, y); 0 outside the pane area.
inline std::uint8_t getpanepixel(const graphics& g, std::int16_t x, std::int16_t y, std::uint8_t pane) {
  if (!inpane(x, y)) return 0;
  return getpixel(g, static_cast<std::int16_t>(paneoriginx(pane) + x), static_cast<std::int16_t>(paneoriginy(pane) + y));
}

// One frame's pixel values, row by row: pixel (x, y) at y * FRAMESIZE + x.
using framepixels = std::array<std::uint8_t, FRAMEPIXELS>;

inline std::uint8_t framepixel(const framepixels& f, int x, int y) { return f[y * FRAMESIZE + x]; }

// The frame area of pane as it stands, read pixel by pixel with getpanepixel:
// how a whole frame is taken off the screen, by the decoder for each frame it
// rebuilds and by anything that captures a run's frames.
framepixels getpaneframe(const graphics& g, std::uint8_t pane);

// Copies src's frame area into dst's.
void copypane(graphics& g, std::uint8_t src, std::uint8_t dst);

// Enlarges the central 96 x 96 of src's frame area (pane points 48..143)
// twofold into the whole of dst's frame area.
void zoompane(graphics& g, std::uint8_t src, std::uint8_t dst);

// The start of pane point (0, y) in the framebuffer; row y of the pane area
// runs on from there for PANEWIDTH pixels.
inline std::uint8_t* panerow(graphics& g, std::uint8_t pane, int y) {
  if (!g.open) graphicsnotinitialized();
  return g.pixels + (paneoriginy(pane) + y) * SCREENWIDTH + paneoriginx(pane);
}
inline const std::uint8_t* panerow(const graphics& g, std::uint8_t pane, int y) {
  if (!g.open) graphicsnotinitialized();
  return g.pixels + (paneoriginy(pane) + y) * SCREENWIDTH + paneoriginx(pane);
}

// copypane and zoompane as row copies straight over the framebuffer, for
// two different panes 0..5: they leave the same screen, since neither reads
// a pixel it writes.
void copypanefast(graphics& g, std::uint8_t src, std::uint8_t dst);
void zoompanefast(graphics& g, std::uint8_t src, std::uint8_t dst);

}  // namespace zoomqt
