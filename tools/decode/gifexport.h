// The zoom as a looping animated GIF, through giflib.
#pragma once

#include <cstdint>
#include <vector>

#include "coding/decoder.h"
#include "picture.h"

namespace zoomqt {

// Frames at a tenth of a second each look like a steady zoom; the last one
// is held a little longer so the loop reads as a loop.
inline constexpr int GIFFRAMEDELAY = 10;      // hundredths of a second
inline constexpr int GIFLASTFRAMEDELAY = 100;

// The GIF file's bytes: one global 256-entry colour table, the frames in
// order, looping for ever.
std::vector<std::uint8_t> encodegif(const std::vector<framepixels>& frames, const palette8& palette,
                                    int delay = GIFFRAMEDELAY, int lastdelay = GIFLASTFRAMEDELAY);

}  // namespace zoomqt
