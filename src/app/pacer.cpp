// The pacer's schedule and its waits.
#include "app/pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "display/pane.h"

namespace zoomqt {

// Only the ratios between weights matter, because scheduled() divides the running sum by
// frameweight().
double paceweight(progresspoint where) {
  switch (where) {
    case progresspoint::rendercolumn: return 1;
    case progresspoint::residualcolumn: return 0.5;
    case progresspoint::codedblock: return 2;
    case progresspoint::label:
    case progresspoint::frameend: return 4;
    case progresspoint::repair:
    case progresspoint::copy:
    case progresspoint::zoom: return 8;
  }
  return 0;
}

// Has to add up the same points a frame reports; a lower sum would reach the frame's end early, a
// higher one would leave a jump at frameend.
double frameweight(int frame) {
  const double common = paceweight(progresspoint::label) + FRAMESIZE * paceweight(progresspoint::rendercolumn) +
                        paceweight(progresspoint::copy) + paceweight(progresspoint::zoom) +
                        paceweight(progresspoint::frameend);
  if (frame == 0) return common;
  return common + paceweight(progresspoint::repair) + FRAMESIZE * paceweight(progresspoint::residualcolumn) +
         BLOCKSPERFRAME * paceweight(progresspoint::codedblock);
}

double wallclock::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void wallclock::sleepfor(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// At least one frame is assumed, so a count of zero cannot divide by zero.
pacer::pacer(double seconds, int framecount, paceclock& c, pacerequests* asked, drawwatcher* next)
    : frameseconds(seconds / std::max(framecount, 1)), clock(c), requests(asked), forward(next) {}

// Advances the frame and its weight sum, so it must be called exactly once per point.
double pacer::scheduled(progresspoint where) {
  const double framestart = frame * frameseconds;
  // The frame's end falls on its full share whatever the sum reached, so rounding or missing
  // points never carry over: at 2 seconds a frame, frame 3 ends at 6 + 2 = 8.
  if (where == progresspoint::frameend) {
    ++frame;
    frameweightdone = 0;
    return framestart + frameseconds;
  }
  frameweightdone += paceweight(where);
  return framestart + std::min(frameweightdone / frameweight(frame), 1.0) * frameseconds;
}

void pacer::waituntil(double at) {
  for (;;) {
    const std::uint32_t request = requests != nullptr ? requests->request() : PACERUN;
    const double now = clock.now();
    if (request == PACEPAUSE) {
      // The schedule stands still while paused.
      clock.sleepfor(PACESTEP);
      // Shifts the origin by the time really slept, so the remaining wait is unchanged after the
      // pause.
      origin += clock.now() - now;
      continue;
    }
    if (request == PACEFULLSPEED) {
      // No wait; should the pace be asked for again, it goes on from here.
      origin = now - at;
      return;
    }
    const double due = origin + at;
    // A late point returns at once and leaves the origin alone, so later points can catch up.
    if (now >= due) return;
    clock.sleepfor(std::min(due - now, PACESTEP));
  }
}

void pacer::progress(progresspoint where) {
  if (forward != nullptr) forward->progress(where);
  // The schedule starts here, not at construction, so setup time before the first point is not
  // counted.
  if (!started) {
    origin = clock.now();
    started = true;
  }
  waituntil(scheduled(where));
}

}  // namespace zoomqt
