// The residual of a frame against its prediction, and the residual
// histogram drawn on the screen as it grows.
//
//   D = (A - P) mod 256        1 is +1, 255 is -1; A = (P + D) mod 256
//
// Each non-zero D adds one to histogram[D] (mod 65536) and draws a dot of
// colour 40 at screen (960 - histogram[D] / 20, D + 65): a bar per value that
// grows leftwards, one pixel per 20 counts, straight across the upper panes.
#pragma once

#include <array>
#include <cstdint>

#include "display/graphics.h"

namespace zoomqt {

inline constexpr std::uint8_t HISTOGRAMCOLOUR = 40;

struct residualstate {
  std::array<std::uint16_t, 256> histogram{};  // counter 0 is never incremented
};

inline constexpr std::int16_t histogramx(std::uint16_t count) { return static_cast<std::int16_t>(960 - count / 20); }
inline constexpr std::int16_t histogramy(std::uint8_t d) { return static_cast<std::int16_t>(d + 65); }

// Counts one occurrence of the non-zero residual d and draws its dot.
void countresidual(residualstate& state, graphics& g, std::uint8_t d);

// Writes actual - predicted into the frame area of out, column by column.
// The dots go straight onto the screen, so a dot landing on a pixel the
// pass has not reached yet changes what it reads there; each non-zero
// pixel of the actual pane is written back with its own value after its dot.
void residualpane(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted, std::uint8_t out);

// residualpane straight over the framebuffer, pixel for pixel in the same
// order: the same screen at every column's progress point, the same counts.
void residualpanefast(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted,
                      std::uint8_t out);

// The same pass run backwards: writes predicted + residual into the frame
// area of actual, counting and drawing every non-zero residual exactly where
// residualpane did, so the screen ends as the coder's did (coded marks aside).
void restorepane(residualstate& state, graphics& g, std::uint8_t residual, std::uint8_t predicted, std::uint8_t actual);

}  // namespace zoomqt
