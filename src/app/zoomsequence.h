// The frame loop: 44 frames of the zoom, each half the width of the one
// before, around one fixed centre, with every step of the work on the screen.
#pragma once

#include <cstdint>

#include "app/zoomrun.h"
#include "runcounts.h"

namespace zoomqt {

inline constexpr double CENTREREAL = -0.82226457050119;
inline constexpr double CENTREIMAGINARY = 0.17599715464079;
inline constexpr float STARTRADIUS = 2.5f;

// The label of the frame being worked on, "01" to "44": second digit up by
// one, carrying into the first after 9.
void advanceframelabel(char (&framelabel)[3]);

// Runs the zoom on the run's screen set up by setupscreen. Answers 0 after a
// normal run and -1 (exit status 255) when an output file could not be
// opened, written or closed; that failure is reported on standard error.
// The program runs all FRAMECOUNT frames; a smaller framecount stops after
// that many, leaving the files of a whole run cut after those frames.
std::int16_t zoomsequence(zoomrun& run, int framecount = FRAMECOUNT);

}  // namespace zoomqt
