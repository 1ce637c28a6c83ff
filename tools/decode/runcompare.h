// Two decoded runs side by side: where the first frame that differs departs.
// Pixels are compared frame by frame, each frame row by row (y, then x).
#pragma once

#include <cstdint>
#include <optional>

#include "decoding/decoder.h"

namespace zoomqt {

struct rundifference {
  int frame = 0;                // the first frame that differs
  int x = 0, y = 0;             // its first pixel that differs
  std::uint8_t first = 0, second = 0;  // that pixel in each run
  int pixels = 0;               // the pixels of that frame that differ
  int frames = 0;               // the frames of the run that differ
};

// Nothing when both runs hold the same frames; both must be decoded.
std::optional<rundifference> comparefirstdifference(const decodedrun& first, const decodedrun& second);

}  // namespace zoomqt
