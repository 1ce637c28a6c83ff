// Stepping, pacing keys and the title.
#include "view/viewerstate.h"

#include <algorithm>

#include "pacerequests.h"

namespace zoomqt {

namespace {

bool drawing(const runview& run) { return run.phase == runphase::drawing; }

// The frame the live screen shows, 0..43: the one being drawn, or after the
// run the last one finished.
int liveframe(const runview& run) {
  if (run.phase == runphase::ended) return std::max(run.finished - 1, 0);
  return std::min(run.finished, FRAMECOUNT - 1);
}

std::string phasetext(const runview& run) {
  switch (run.phase) {
    case runphase::waiting: return "waiting";
    case runphase::starting: return "starting";
    case runphase::drawing:
      return run.request == PACEPAUSE ? "paused" : run.request == PACEFULLSPEED ? "drawing at full speed" : "drawing";
    case runphase::ended:
      return run.exitstatus ? "ended with status " + std::to_string(*run.exitstatus) : std::string("ended");
    case runphase::writergone: return "writer gone";
    case runphase::cutshort: return "cut short";
  }
  return "";
}

}  // namespace

void viewerstate::step(viewerkey key, const runview& run) {
  switch (key) {
    case viewerkey::previous: {
      const int target = frame.value_or(liveframe(run)) - 1;
      if (target >= 0 && target < run.finished) frame = target;
      break;
    }
    case viewerkey::next:
      if (!frame) break;
      if (*frame + 1 < run.finished) ++*frame;
      else if (run.phase != runphase::ended) frame.reset();
      break;
    case viewerkey::first:
      if (run.finished > 0) frame = 0;
      break;
    case viewerkey::last:
      if (run.phase == runphase::ended && run.finished > 0) frame = run.finished - 1;
      else frame.reset();
      break;
    case viewerkey::pause:
    case viewerkey::fullspeed: break;
  }
}

std::optional<std::uint32_t> viewerstate::requestfor(viewerkey key, const runview& run) {
  if (!drawing(run)) return std::nullopt;
  if (key == viewerkey::fullspeed) {
    fullspeed = true;
    return PACEFULLSPEED;
  }
  if (key == viewerkey::pause) return run.request == PACEPAUSE ? (fullspeed ? PACEFULLSPEED : PACERUN) : PACEPAUSE;
  return std::nullopt;
}

int viewerstate::shownnumber(const runview& run) const { return frame.value_or(liveframe(run)) + 1; }

std::string viewerstate::title(const runview& run) const {
  std::string t = "zoomqt-view: ";
  if (run.phase == runphase::waiting) {
    t += "no frame of 44 yet, waiting for " + run.file.value_or("the screen file");
    return t;
  }
  t += "frame " + std::to_string(shownnumber(run)) + " of " + std::to_string(FRAMECOUNT);
  if (frame) t += " at its end";
  t += ", " + phasetext(run);
  if (run.file) t += " (" + *run.file + ")";
  return t;
}

}  // namespace zoomqt
