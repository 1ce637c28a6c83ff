// The legend of the screen's parts, as docs/legend.png shows it: a numbered
// tag beside each part and a key that says what each part shows, drawn with
// the screen's own 8 x 8 font, the key in the two panes the system leaves
// unused. It is drawn onto a layer of its own and laid over a copy of a
// screen's picture, never into the screen: by zoomqt-legend into the
// picture it saves, by the viewer's window over what it shows (L).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/graphics.h"

namespace zoomqt {

// A layer over the screen, one value a pixel, row by row: clear where the
// screen shows through, the black ground of a label, or a label's strokes.
enum layervalue : std::uint8_t { LAYERCLEAR = 0, LAYERGROUND = 1, LAYERTEXT = 2 };
using screenlayer = std::vector<std::uint8_t>;

// The tags and the key.
screenlayer legendlayer();

// One line of text with its top left at x, y, on a black ground one pixel
// wider than its cells all round.
screenlayer textlayer(std::int16_t x, std::int16_t y, const std::string& text);

// The palette entry (1..255) that stands out most on any picture, the
// brightest: labels are drawn in it.
std::uint8_t brightest(const std::array<rgb, 256>& palette);

// The palette index a pixel of value screen shows under a layer's value:
// its own where clear, black (0) on the ground, the brightest in strokes.
inline std::uint8_t underlayer(std::uint8_t screen, std::uint8_t layer, std::uint8_t bright) {
  return layer == LAYERCLEAR ? screen : layer == LAYERGROUND ? std::uint8_t{0} : bright;
}

// Lays the layer over a copy of a screen's pixels.
void layover(const screenlayer& layer, const std::array<rgb, 256>& palette, std::vector<std::uint8_t>& pixels);

}  // namespace zoomqt
