// What the fast renderer counts of its own work, for whoever asks: the
// benchmarks and the tests. The programs ask nothing, and then nothing is
// counted or timed (fastrender::statistics is null; a test of one pointer
// where a round starts or ends).
//
// Every figure is a total over the frames rendered since the struct was
// given, so a reader who wants them per frame takes the difference between
// one frame's end and the next. A count of what each pixel cost belongs here
// too, added where the replay answers the pixel (render/fastrender.cpp),
// which knows the cap at its turn: the iterations the numeric model spends
// on it and whether it gives the point up.
#pragma once

#include <cstdint>

namespace zoomqt {

struct renderstatistics {
  // Rounds of iteration beyond a frame's first bound: the replay met an
  // orbit still open below the cap at its turn.
  std::int64_t furtherrounds = 0;
  // Pixels the ahead round's guess of the skip left out that the frame
  // needed, iterated in a round of their own.
  std::int64_t latepixels = 0;
  // Time the drawing thread spent in the rounds: its own share of the
  // orbits and the wait for the crew.
  std::int64_t roundnanoseconds = 0;
};

}  // namespace zoomqt
