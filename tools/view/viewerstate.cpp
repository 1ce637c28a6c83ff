// Stepping, pacing, replay and the other keys, and the title.
#include "view/viewerstate.h"

#include <algorithm>

#include "pacerequests.h"

namespace zoomqt {

namespace {

// Decides which screen is shown and what is said about it, from keys, time and a runview that the
// caller passes in afresh on each call. The shared state is frame, an index from 0 whose absence
// means the live screen; stepping, typed numbers, the start frame and the replay all work by
// setting or clearing it. press handles a key and may answer a request word for the writer, while
// follow must be called regularly, since it alone advances a replay and applies the pending start
// frame. The texts are derived from the same state and change nothing.
bool drawing(const runview& run) { return run.phase == runphase::drawing; }

// After the run: the frame-end screens there are can be replayed.
bool replayable(const runview& run) {
  // A run cut short is left out, and without a finished frame there is nothing to replay.
  return (run.phase == runphase::ended || run.phase == runphase::writergone) && run.finished > 0;
}

// The frame the live screen shows, 0..43: the one being drawn, or after the
// run the last one finished.
int liveframe(const runview& run) {
  if (run.phase == runphase::ended) return std::max(run.finished - 1, 0);
  // While drawing, the count of finished frames is also the index of the next: with 11 finished,
  // index 11 (frame 12) is being drawn. The cap covers the moment when all 44 are finished but the
  // phase is not yet ended.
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

viewerstate::viewerstate(viewerchoices c) : choices(c), pendingstart(c.start) {}

void viewerstate::chosen() {
  pendingstart.reset();
  if (playback) playback->paused = true;
}

void viewerstate::step(viewerkey key, const runview& run) {
  switch (key) {
    case viewerkey::previous: {
      // From the live screen with 11 finished this gives 10, the newest finished frame. After a
      // full run the live screen already counts as index 43, so the step goes to 42.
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
    default: break;
  }
}

void viewerstate::gototyped(const runview& run) {
  // press calls this only with one or two digits in typed, so stoi cannot throw; "00" gives -1 and
  // is dropped below.
  const int k = std::stoi(typed) - 1;
  typed.clear();
  if (k < 0 || k >= FRAMECOUNT) return;
  // With 11 finished, 11 shows index 10, 12 returns to the live screen, and 13 changes nothing.
  if (k < run.finished) frame = k;
  else if (k == liveframe(run) && run.phase != runphase::ended) frame.reset();  // the frame being drawn
}

void viewerstate::startorpausereplay(const runview& run, viewerclock::time_point now) {
  if (playback && !playback->paused) {
    playback->paused = true;
    return;
  }
  // From the frame shown, or from the first when the last is shown.
  pendingstart.reset();
  if (!frame || *frame >= run.finished - 1) frame = 0;
  // Counting from now gives the current screen a full interval, also after a pause.
  playback = replay{false, now};
}

std::optional<std::uint32_t> viewerstate::press(keypress key, const runview& run, viewerclock::time_point now) {
  lastkey = now;
  switch (key.key) {
    case viewerkey::previous:
    case viewerkey::next:
    case viewerkey::first:
    case viewerkey::last:
      chosen();
      step(key.key, run);
      return std::nullopt;
    case viewerkey::digit:
      // Typing 1, 2, 3 leaves "23".
      typed += static_cast<char>('0' + key.digit);
      // A frame number has two digits: the last two typed count.
      if (typed.size() > 2) typed.erase(0, typed.size() - 2);
      return std::nullopt;
    case viewerkey::enter:
      if (!typed.empty()) {
        chosen();
        gototyped(run);
        return std::nullopt;
      }
      if (!drawing(run)) return std::nullopt;
      fullspeed = true;
      return PACEFULLSPEED;
    case viewerkey::space:
      // Drawing and replayable are different phases, so one press of Space never does both.
      if (replayable(run)) startorpausereplay(run, now);
      if (!drawing(run)) return std::nullopt;
      // Whether the run is paused is read from run.request, not remembered here, so the caller
      // must keep that word current.
      return run.request == PACEPAUSE ? (fullspeed ? PACEFULLSPEED : PACERUN) : PACEPAUSE;
    case viewerkey::fullscreen: full = !full; return std::nullopt;
    case viewerkey::legend: labels = !labels; return std::nullopt;
    case viewerkey::escape:
      if (!typed.empty()) typed.clear();
      else if (full) full = false;
      else quit = true;
      return std::nullopt;
    case viewerkey::quit: quit = true; return std::nullopt;
    case viewerkey::screenshot: return std::nullopt;
  }
  return std::nullopt;
}

void viewerstate::follow(const runview& run, viewerclock::time_point now) {
  if (pendingstart && *pendingstart < run.finished) {
    frame = *pendingstart;
    pendingstart.reset();
  }
  if (!playback) return;
  // frame can be empty here when End returned to the live screen after the writer had gone.
  if (!replayable(run) || !frame) {
    playback.reset();  // a writer took the file up again
    return;
  }
  if (playback->paused) return;
  const auto interval = std::chrono::duration_cast<viewerclock::duration>(
      std::chrono::duration<double>(choices.replaypace / FRAMECOUNT));
  // Adding the interval instead of taking now keeps the remainder: at 30 s for 44 frames a step is
  // about 0.68 s, so a call 1.5 s late moves two frames and carries about 0.14 s over. Each pass
  // raises frame, so the loop ends even with a tiny interval.
  while (now - playback->lastmove >= interval) {
    playback->lastmove += interval;
    if (*frame + 1 < run.finished) ++*frame;
    if (*frame + 1 >= run.finished) {
      playback.reset();  // the last frame reached: the replay is over
      return;
    }
  }
}

int viewerstate::shownnumber(const runview& run) const { return frame.value_or(liveframe(run)) + 1; }

std::string viewerstate::status(const runview& run) const {
  std::string s;
  if (run.phase == runphase::waiting) {
    s = "no frame of 44 yet, waiting for " + run.file.value_or("the screen file");
  } else {
    s = "frame " + std::to_string(shownnumber(run)) + " of " + std::to_string(FRAMECOUNT);
    if (frame) s += " at its end";
    s += ", " + (playback ? std::string(playback->paused ? "replay paused" : "replaying") : phasetext(run));
  }
  if (!typed.empty()) s += ", go to " + typed;
  return s;
}

std::string viewerstate::title(const runview& run) const {
  std::string t = status(run);
  // While waiting, the status already names the file.
  if (run.file && run.phase != runphase::waiting) t += " (" + *run.file + ")";
  return t + " - zoomqt-view";
}

std::string viewerstate::corner(const runview& run, viewerclock::time_point now) const {
  if (!full || !lastkey || now - *lastkey >= CORNERTIME) return "";
  return status(run);
}

}  // namespace zoomqt
