// The pacer's schedule and its waits.
#include "app/pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "display/pane.h"

namespace zoomqt {

namespace {

// A frame's share of time by step; the render columns take about half of
// a frame, the residual a quarter, the coder most of the rest.
double weightof(progresspoint where) {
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


// The weight of all of a frame's points: frame 0 has no repair, residual
// or coding.
double frameweight(int frame) {
  const double common = weightof(progresspoint::label) + FRAMESIZE * weightof(progresspoint::rendercolumn) +
                        weightof(progresspoint::copy) + weightof(progresspoint::zoom) +
                        weightof(progresspoint::frameend);
  if (frame == 0) return common;
  return common + weightof(progresspoint::repair) + FRAMESIZE * weightof(progresspoint::residualcolumn) +
         BLOCKSPERFRAME * weightof(progresspoint::codedblock);
}

}  // namespace

double wallclock::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void wallclock::sleepfor(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

pacer::pacer(double seconds, int framecount, paceclock& c, pacerequests* asked, drawwatcher* next)
    : frameseconds(seconds / std::max(framecount, 1)), clock(c), requests(asked), forward(next) {}

double pacer::scheduled(progresspoint where) {
  const double framestart = frame * frameseconds;
  if (where == progresspoint::frameend) {
    ++frame;
    frameweightdone = 0;
    return framestart + frameseconds;
  }
  frameweightdone += weightof(where);
  return framestart + std::min(frameweightdone / frameweight(frame), 1.0) * frameseconds;
}

void pacer::waituntil(double at) {
  for (;;) {
    const std::uint32_t request = requests != nullptr ? requests->request() : PACERUN;
    const double now = clock.now();
    if (request == PACEPAUSE) {
      // The schedule stands still while paused.
      clock.sleepfor(PACESTEP);
      origin += clock.now() - now;
      continue;
    }
    if (request == PACEFULLSPEED) {
      // No wait; should the pace be asked for again, it goes on from here.
      origin = now - at;
      return;
    }
    const double due = origin + at;
    if (now >= due) return;
    clock.sleepfor(std::min(due - now, PACESTEP));
  }
}

void pacer::progress(progresspoint where) {
  if (forward != nullptr) forward->progress(where);
  if (!started) {
    origin = clock.now();
    started = true;
  }
  waituntil(scheduled(where));
}

}  // namespace zoomqt
