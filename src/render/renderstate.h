// The renderer's run-wide state: set before the first frame, never reset.
#pragma once

#include <cstdint>

namespace zoomqt {

struct renderstate {
  // A point whose count reaches the cap is given up as not escaped. After the
  // first raise, itercap == maxescape + 40 holds at all times.
  std::int16_t itercap = 20;
  // The highest escape count met so far in the run.
  std::int16_t maxescape = 0;
  // Set by the frame loop from the second frame on: pixels whose 5 x 5
  // surroundings in the prediction are black are not iterated.
  std::int16_t skipinterior = 0;
};

// The marker column: each new highest escape count n is drawn at (975, n).
inline constexpr int MARKERCOLUMN = 975;
inline constexpr std::uint8_t MARKERCOLOUR = 200;

}  // namespace zoomqt
