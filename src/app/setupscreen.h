// The one-time screen set-up: driver, graphics screen, palette, palette bar.
#pragma once

#include <cstdint>

#include "display/graphics.h"

namespace zoomqt {

// The detect routine registered with "Svga256": always mode 4.
std::int16_t detectsvga();

// Registers "Svga256", opens the screen by auto-detection, loads colours 1 to
// 255 and draws the palette bar: colour k on row 2k, x 1000 to 1023. Leaves
// the current colour at 255. Results are not examined: without the driver
// the first palette call ends the program.
void setupscreen(graphics& g);

// The part of setupscreen after the driver is registered: opens the screen
// and loads the palette and the bar.
void opengraphics(graphics& g);

}  // namespace zoomqt
