// The pacer: spreads a run over a chosen wall time so that a watcher sees
// the screen build up the way the system draws it, frame pane column by
// column, residual, coded marks, histogram, marker column and label. It
// only waits, at the progress points, and never draws: what the run draws
// and writes, and in which order, is the same at any pace.
//
// Each frame gets an equal share of the time, and within a frame each step
// its share by weight (a render column counts one). The waits aim at points
// on that schedule, measured from the first progress point, so time the
// drawing itself takes is part of the schedule, not added to it; a drawing
// slower than the schedule is never waited for.
#pragma once

#include "display/drawprogress.h"
#include "pacerequests.h"

namespace zoomqt {

// A steady clock the pacer reads and sleeps on; tests give it one of their own.
class paceclock {
 public:
  virtual ~paceclock() = default;
  virtual double now() = 0;  // seconds since any fixed moment
  virtual void sleepfor(double seconds) = 0;
};

// The machine's steady clock.
class wallclock final : public paceclock {
 public:
  double now() override;
  void sleepfor(double seconds) override;
};

// A point's weight on the schedule: a render column counts one; the render
// columns take about half of a frame, the residual a quarter, the coder
// most of the rest.
double paceweight(progresspoint where);

// The weight of all of a frame's points: frame 0 has no repair, residual
// or coding.
double frameweight(int frame);

// Parts of a second the pacer waits at a time, so that a pause or a request
// for full speed is seen soon even between distant points.
inline constexpr double PACESTEP = 0.02;

class pacer final : public drawwatcher {
 public:
  // Spreads framecount frames over seconds (more than 0). Asks requests,
  // when there are any, at each point what the watchers request, and tells
  // forward, when there is one (the screen's publisher), of each point
  // before it waits.
  pacer(double seconds, int framecount, paceclock& clock, pacerequests* requests, drawwatcher* forward);

  void progress(progresspoint where) override;

 private:
  // Where on the schedule, in seconds from the start, this point falls.
  double scheduled(progresspoint where);
  // Waits until due on the schedule, honouring what the watchers ask.
  void waituntil(double at);

  double frameseconds;
  paceclock& clock;
  pacerequests* requests;
  drawwatcher* forward;
  bool started = false;
  double origin = 0;  // the clock's time of schedule point 0
  int frame = 0;
  double frameweightdone = 0;
};

}  // namespace zoomqt
