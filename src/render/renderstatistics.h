// What the fast renderer counts of its own work and of the frames it
// renders, for whoever asks: the benchmarks, the tests and the decoder's
// figures of the zoom (tools/decode/zoomfigures.h). The programs that draw
// a run ask nothing, and then nothing is counted or timed
// (fastrender::statistics is null; a test of one pointer where a round
// starts or ends and where a frame's replay starts).
//
// Every figure is a total over the frames rendered since the struct was
// given, so a reader who wants them per frame takes the difference between
// one frame's end and the next.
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

  // What the numeric model spends on the frames, as escapecount's loop
  // counts it with the cap at each pixel's turn (render/escapetime.cpp):
  // an escape at count n is n iterations, a point given up at cap K is
  // K - 1 (none where K is 1 or less), a skipped pixel none. Counted where
  // the replay answers each pixel (render/fastrender.cpp), which knows the
  // cap at its turn; the kernels count nothing.
  std::int64_t iterations = 0;
  // Points whose count reached the cap at their turn: drawn black.
  std::int64_t givenup = 0;
  // Pixels the interior skip left out: drawn black, never iterated.
  std::int64_t skipped = 0;
};

}  // namespace zoomqt
