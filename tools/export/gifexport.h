// An animation as a looping GIF, through giflib.
#pragma once

#include <cstdint>
#include <vector>

#include "export/picture.h"

namespace zoomqt {

// Frames at a tenth of a second each look like a steady zoom; the last one
// is held a little longer so the loop reads as a loop.
inline constexpr int GIFFRAMEDELAY = 10;      // hundredths of a second
inline constexpr int GIFLASTFRAMEDELAY = 100;

// Where a frame differs from the one before: the smallest rectangle that
// holds every pixel whose index changed, the whole frame when the colours
// changed, and one pixel (GIF has no empty frame) when nothing did.
struct changedrectangle {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const changedrectangle&) const = default;
};
changedrectangle changedsince(const colouredpicture& before, const colouredpicture& now);

// The GIF file's bytes: the frames scale times as wide and high (nearest
// neighbour), the first frame's colours as the global table, the frames in
// order, each storing only its changed rectangle over the frame before
// (kept, not disposed), with its own colour table where its colours differ
// from the global ones; looping for ever. The frames are all of one size.
// Throws outputerror when giflib cannot make them.
std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>& frames, int scale = 1,
                                    int delay = GIFFRAMEDELAY, int lastdelay = GIFLASTFRAMEDELAY);

}  // namespace zoomqt
