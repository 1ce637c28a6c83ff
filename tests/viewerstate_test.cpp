// What the viewer shows for each key and each moment, what it asks of the
// writer, and what its title says.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pacerequests.h"
#include "view/viewerstate.h"

namespace zoomqt {
namespace {

using enum viewerkey;
using std::chrono::milliseconds;

// Feeds a viewerstate with key presses, snapshots of a run and instants counted from T0, and
// checks the frame it shows, its title and status, and the pace it asks of the writer. The helpers
// build the snapshots by hand and the instants are plain sums, so no program is started and no
// test waits for real time. press takes a key and may return a request for the writer, follow
// brings the state up to a run and an instant, and the getters are read afterwards. A state
// remembers earlier keys, so each table row or scenario gets a fresh one.
const viewerclock::time_point T0{};

// finished is a count, so the live screen belongs to the frame after it: with 5 finished, the
// title says frame 6. request is the pace the writer is currently asked for, which decides what
// Space does next.
runview drawingrun(int finished, std::uint32_t request = PACERUN) {
  runview r;
  r.phase = runphase::drawing;
  r.finished = finished;
  r.request = request;
  return r;
}

// With an exit status the title reads "ended with status 0"; inphase leaves the status unset, and
// the title then reads just "ended".
runview endedrun(int finished, int status) {
  runview r;
  r.phase = runphase::ended;
  r.finished = finished;
  r.exitstatus = status;
  return r;
}

runview inphase(runphase phase, int finished) {
  runview r;
  r.phase = phase;
  r.finished = finished;
  return r;
}

// Only digit keys carry a number; the other keys are written as {space} or {enter} and leave the
// second member out.
keypress digitkey(int d) { return {viewerkey::digit, d}; }

struct stepcase {
  const char* what;
  runview run;
  std::vector<viewerkey> keys;
  // Counted from 0 while titles count from 1, so 4 here goes with "frame 5 of 44".
  int shown;  // frame-end screen shown, -1 the live screen
  const char* title;
};

TEST(ViewerStepping, KeysMoveThroughTheFinishedFramesOnly) {
  // What the live screen stands for changes when the run ends. With 5 finished and the run
  // drawing, it is the unfinished frame 6, so one step back gives index 4 and a step forward from
  // there is live again. Once ended it already shows the last frame, so one step back from 44
  // finished gives index 42, not 43, and stepping forward stops at 43 without going back to live.
  // A run that ended after 3 frames follows suit: live is frame 3, and one step back is index 1.
  const stepcase cases[] = {
      {"live while drawing", drawingrun(5), {}, -1, "frame 6 of 44, drawing - zoomqt-view"},
      {"back to the newest finished", drawingrun(5), {previous}, 4, "frame 5 of 44 at its end, drawing - zoomqt-view"},
      {"back twice", drawingrun(5), {previous, previous}, 3, "frame 4 of 44 at its end, drawing - zoomqt-view"},
      {"forward past the newest is live", drawingrun(5), {previous, next}, -1, "frame 6 of 44, drawing - zoomqt-view"},
      {"Right on the live screen stays", drawingrun(5), {next, next}, -1, "frame 6 of 44, drawing - zoomqt-view"},
      {"Home is the first", drawingrun(5), {first}, 0, "frame 1 of 44 at its end, drawing - zoomqt-view"},
      {"no further back than the first", drawingrun(5), {first, previous}, 0,
       "frame 1 of 44 at its end, drawing - zoomqt-view"},
      {"End is the live screen", drawingrun(5), {first, last}, -1, "frame 6 of 44, drawing - zoomqt-view"},
      {"nothing finished yet", drawingrun(0), {previous, first}, -1, "frame 1 of 44, drawing - zoomqt-view"},
      {"ended: the final screen", endedrun(FRAMECOUNT, 0), {}, -1, "frame 44 of 44, ended with status 0 - zoomqt-view"},
      {"ended: back from the final", endedrun(FRAMECOUNT, 0), {previous}, FRAMECOUNT - 2,
       "frame 43 of 44 at its end, ended with status 0 - zoomqt-view"},
      {"ended: forward stops at the last", endedrun(FRAMECOUNT, 0), {previous, next, next}, FRAMECOUNT - 1,
       "frame 44 of 44 at its end, ended with status 0 - zoomqt-view"},
      {"ended: End is the last", endedrun(FRAMECOUNT, 0), {first, last}, FRAMECOUNT - 1,
       "frame 44 of 44 at its end, ended with status 0 - zoomqt-view"},
      {"ended early", endedrun(3, 255), {}, -1, "frame 3 of 44, ended with status 255 - zoomqt-view"},
      {"ended early, back", endedrun(3, 255), {previous}, 1,
       "frame 2 of 44 at its end, ended with status 255 - zoomqt-view"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    viewerstate s;
    // Stepping is the viewer's own affair: none of these keys may return a request to the writer.
    // The run stays the same for the whole row.
    for (const viewerkey k : c.keys) EXPECT_EQ(s.press({k}, c.run, T0), std::nullopt);
    EXPECT_EQ(s.stepped().value_or(-1), c.shown);
    EXPECT_EQ(s.title(c.run), c.title);
  }
}

// The frame stepped to is held by its index, not by its distance from the newest. With 5 finished,
// one step back reaches index 4; when the count has grown to 9 it is still index 4, and a step
// forward gives 5, a finished frame by now, where with 5 finished it would have gone live.
TEST(ViewerStepping, FrameReachedStaysWhileTheRunGoesOn) {
  viewerstate s;
  s.press({previous}, drawingrun(5), T0);
  EXPECT_EQ(s.stepped(), 4);
  EXPECT_EQ(s.title(drawingrun(9)), "frame 5 of 44 at its end, drawing - zoomqt-view");
  s.press({next}, drawingrun(9), T0);
  EXPECT_EQ(s.stepped(), 5);
}

TEST(ViewerPacing, SpacePausesAndResumesEnterGoesFullSpeed) {
  viewerstate s;
  // The test plays the writer's part: the answer to one press becomes the request in the next
  // snapshot, which is how the second Space knows to resume.
  EXPECT_EQ(s.press({space}, drawingrun(2, PACERUN), T0), PACEPAUSE);
  EXPECT_EQ(s.press({space}, drawingrun(2, PACEPAUSE), T0), PACERUN);
  EXPECT_EQ(s.press({previous}, drawingrun(2, PACERUN), T0), std::nullopt);
  // Digits then Enter go to a frame and ask nothing.
  EXPECT_EQ(s.press(digitkey(1), drawingrun(2, PACERUN), T0), std::nullopt);
  // Enter has two meanings, and pending digits decide. Here the 1 typed above takes it to frame 1,
  // index 0; three lines on no digits are left, so the same key asks for full speed.
  EXPECT_EQ(s.press({enter}, drawingrun(2, PACERUN), T0), std::nullopt);
  EXPECT_EQ(s.stepped(), 0);
  EXPECT_EQ(s.press({space}, drawingrun(2, PACERUN), T0), PACEPAUSE) << "the run is not paused by going to a frame";
  EXPECT_EQ(s.press({enter}, drawingrun(2, PACERUN), T0), PACEFULLSPEED);
  // Once at full speed, a pause resumes at full speed.
  EXPECT_EQ(s.press({space}, drawingrun(3, PACEFULLSPEED), T0), PACEPAUSE);
  // The snapshot says only that the run is paused, so the pace to go back to has to come from the
  // state's own memory of the earlier Enter.
  EXPECT_EQ(s.press({space}, drawingrun(3, PACEPAUSE), T0), PACEFULLSPEED);
  // A run that no longer draws is asked nothing.
  EXPECT_EQ(s.press({space}, endedrun(FRAMECOUNT, 0), T0), std::nullopt);
  // Enter without digits would ask for full speed if the run were drawing; with the writer gone
  // there is nobody to ask.
  EXPECT_EQ(s.press({enter}, inphase(runphase::writergone, 7), T0), std::nullopt);
  EXPECT_EQ(s.press({space}, inphase(runphase::cutshort, 7), T0), std::nullopt);
}

TEST(ViewerTitle, SaysTheFrameAndStateFirstThenTheFileWatched) {
  struct titlecase {
    runview run;
    const char* title;
  } cases[] = {
      {drawingrun(2, PACEPAUSE), "frame 3 of 44, paused - zoomqt-view"},
      {drawingrun(2, PACEFULLSPEED), "frame 3 of 44, drawing at full speed - zoomqt-view"},
      {inphase(runphase::cutshort, 12), "frame 13 of 44, cut short - zoomqt-view"},
      {[] {
         // A lambda called on the spot, because the helpers do not set file and a table entry has
         // to be a single expression.
         runview r = inphase(runphase::writergone, 7);
         r.file = "s.bin";
         return r;
       }(),
       "frame 8 of 44, writer gone (s.bin) - zoomqt-view"},
      {[] {
         // No phase is set, so this row also pins the default one: a new runview is waiting for
         // its file, and its title gives no frame number.
         runview r;
         r.file = "s.bin";
         return r;
       }(),
       "no frame of 44 yet, waiting for s.bin - zoomqt-view"},
      {inphase(runphase::starting, 0), "frame 1 of 44, starting - zoomqt-view"},
      {[] {
         // The frame number is the count itself once a run has ended, 44 here, and not the count
         // plus one as in the rows for cut short and writer gone.
         runview r = inphase(runphase::ended, FRAMECOUNT);
         r.file = "s.bin";
         return r;
       }(),
       "frame 44 of 44, ended (s.bin) - zoomqt-view"},
  };
  // A new state for each row, so no key or earlier row can affect the title.
  for (const auto& c : cases) EXPECT_EQ(viewerstate{}.title(c.run), c.title);
}

// One moment of a scenario: the run as it stands, the keys pressed then,
// and all the state says afterwards.
struct moment {
  // Measured from T0, not from the previous moment. Two moments may share a time: the one without
  // keys lets follow catch up first, so that the keys of the next act on the frame due by then.
  int ms;  // since the scenario's start
  runview run;
  std::vector<keypress> keys;
  int shown;  // frame-end screen shown, -1 the live screen
  // The title's words without the closing program name.
  std::string status;
  // These default to the state of a plain window, so a moment names them only when one differs.
  // labels is compared with legend().
  bool full = false, labels = false, closing = false;
  // Text laid over a full screen; empty when nothing is to be shown there.
  std::string corner = "";
};

struct playcase {
  const char* what;
  // First the frame to open at, counted from 0, so that 5 means frame 6; then the seconds a replay
  // of all 44 screens takes.
  viewerchoices choices;
  // Played in order on one state, so a moment relies on all those before it.
  std::vector<moment> moments;
};

// A replay of all 44 frames over 44 s: a frame a second.
constexpr viewerchoices SECONDAFRAME{std::nullopt, FRAMECOUNT};

TEST(ViewerPlayer, ReplayGoToStartFullScreenAndLegendMomentByMoment) {
  const runview done = endedrun(FRAMECOUNT, 0);
  // The times sit on either side of a change. At 30 s for 44 screens one lasts 681.8 ms, so index
  // 0 still shows at 681 and index 1 at 682. A replay ends on reaching its last screen: started at
  // 11000 with a second a frame, it shows index 42 at 53999 and is over at 54000, 43 seconds on.
  // The corner text lasts 2000 ms from a key, there at 1999 and gone at 2000. Only the last two
  // digits count, so 1, 2, 3 means 23, and 0 or 45 moves nothing. Escape drops digits, then leaves
  // full screen, then closes.
  const playcase cases[] = {
      {"after the run Space replays at the pace asked for, and pauses it",
       SECONDAFRAME,
       {
           {0, done, {}, -1, "frame 44 of 44, ended with status 0"},
           {0, done, {{space}}, 0, "frame 1 of 44 at its end, replaying"},
           {999, done, {}, 0, "frame 1 of 44 at its end, replaying"},
           {1000, done, {}, 1, "frame 2 of 44 at its end, replaying"},
           {3500, done, {}, 3, "frame 4 of 44 at its end, replaying"},
           {3500, done, {{space}}, 3, "frame 4 of 44 at its end, replay paused"},
           {10000, done, {}, 3, "frame 4 of 44 at its end, replay paused"},
           {10000, done, {{space}}, 3, "frame 4 of 44 at its end, replaying"},
           {11000, done, {}, 4, "frame 5 of 44 at its end, replaying"},
           {11000, done, {{previous}}, 3, "frame 4 of 44 at its end, replay paused"},
           {11000, done, {{last}}, 43, "frame 44 of 44 at its end, replay paused"},
           {11000, done, {{space}}, 0, "frame 1 of 44 at its end, replaying"},
           {53999, done, {}, 42, "frame 43 of 44 at its end, replaying"},
           {54000, done, {}, 43, "frame 44 of 44 at its end, ended with status 0"},
           {90000, done, {}, 43, "frame 44 of 44 at its end, ended with status 0"},
           {90000, done, {{first}}, 0, "frame 1 of 44 at its end, ended with status 0"},
           {90000, done, {{space}}, 0, "frame 1 of 44 at its end, replaying"},
       }},
      {"the default pace: 30 s for the 44 screens",
       {},
       {
           {0, done, {{space}}, 0, "frame 1 of 44 at its end, replaying"},
           {681, done, {}, 0, "frame 1 of 44 at its end, replaying"},
           {682, done, {}, 1, "frame 2 of 44 at its end, replaying"},
           {30000, done, {}, 43, "frame 44 of 44 at its end, ended with status 0"},
       }},
      {"a killed writer's screens replay as far as they go",
       SECONDAFRAME,
       {
           {0, inphase(runphase::writergone, 3), {{space}}, 0, "frame 1 of 44 at its end, replaying"},
           {2000, inphase(runphase::writergone, 3), {}, 2, "frame 3 of 44 at its end, writer gone"},
       }},
      {"no replay while the run draws, nor of a file cut short",
       SECONDAFRAME,
       {
           {0, drawingrun(5), {{space}}, -1, "frame 6 of 44, drawing"},
           {5000, drawingrun(5), {}, -1, "frame 6 of 44, drawing"},
           {5000, inphase(runphase::cutshort, 5), {{space}}, -1, "frame 6 of 44, cut short"},
           {9000, inphase(runphase::cutshort, 5), {}, -1, "frame 6 of 44, cut short"},
       }},
      {"digits then Enter go to that frame; Escape drops them",
       {},
       {
           {0, done, {digitkey(1), digitkey(2)}, -1, "frame 44 of 44, ended with status 0, go to 12"},
           {0, done, {{enter}}, 11, "frame 12 of 44 at its end, ended with status 0"},
           {0, done, {digitkey(4), digitkey(5), {enter}}, 11, "frame 12 of 44 at its end, ended with status 0"},
           {0, done, {digitkey(0), {enter}}, 11, "frame 12 of 44 at its end, ended with status 0"},
           {0, done, {digitkey(1), digitkey(2), digitkey(3)}, 11, "frame 12 of 44 at its end, ended with status 0, go to 23"},
           {0, done, {{enter}}, 22, "frame 23 of 44 at its end, ended with status 0"},
           {0, done, {digitkey(7), {escape}}, 22, "frame 23 of 44 at its end, ended with status 0"},
           {0, drawingrun(5), {digitkey(3), {enter}}, 2, "frame 3 of 44 at its end, drawing"},
           {0, drawingrun(5), {digitkey(6), {enter}}, -1, "frame 6 of 44, drawing"},
           {0, drawingrun(5), {digitkey(9), {enter}}, -1, "frame 6 of 44, drawing"},
       }},
      {"going to a frame pauses a replay",
       SECONDAFRAME,
       {
           {0, done, {{space}}, 0, "frame 1 of 44 at its end, replaying"},
           {500, done, {digitkey(3), digitkey(0), {enter}}, 29, "frame 30 of 44 at its end, replay paused"},
           {5000, done, {}, 29, "frame 30 of 44 at its end, replay paused"},
       }},
      {"--start: the live screen until that frame is finished, then that frame",
       {5, DEFAULTPACE},
       {
           {0, drawingrun(2), {}, -1, "frame 3 of 44, drawing"},
           {0, drawingrun(5), {}, -1, "frame 6 of 44, drawing"},
           {0, drawingrun(6), {}, 5, "frame 6 of 44 at its end, drawing"},
           {0, drawingrun(9), {}, 5, "frame 6 of 44 at its end, drawing"},
           {0, done, {}, 5, "frame 6 of 44 at its end, ended with status 0"},
       }},
      {"--start of a finished file opens at that frame",
       {5, DEFAULTPACE},
       {
           {0, done, {}, 5, "frame 6 of 44 at its end, ended with status 0"},
       }},
      {"--start gives way to a key pressed before",
       {5, DEFAULTPACE},
       {
           {0, drawingrun(2), {{first}}, 0, "frame 1 of 44 at its end, drawing"},
           {0, drawingrun(9), {}, 0, "frame 1 of 44 at its end, drawing"},
       }},
      {"full screen shows the status in its corner for a moment after each key; Escape leaves it first",
       {},
       {
           {0, done, {{fullscreen}}, -1, "frame 44 of 44, ended with status 0", true, false, false,
            "frame 44 of 44, ended with status 0"},
           {1999, done, {}, -1, "frame 44 of 44, ended with status 0", true, false, false,
            "frame 44 of 44, ended with status 0"},
           {2000, done, {}, -1, "frame 44 of 44, ended with status 0", true},
           {3000, done, {{previous}}, 42, "frame 43 of 44 at its end, ended with status 0", true, false, false,
            "frame 43 of 44 at its end, ended with status 0"},
           {3000, done, {digitkey(5)}, 42, "frame 43 of 44 at its end, ended with status 0, go to 5", true, false, false,
            "frame 43 of 44 at its end, ended with status 0, go to 5"},
           {3000, done, {{escape}}, 42, "frame 43 of 44 at its end, ended with status 0", true, false, false,
            "frame 43 of 44 at its end, ended with status 0"},
           {3000, done, {{legend}}, 42, "frame 43 of 44 at its end, ended with status 0", true, true, false,
            "frame 43 of 44 at its end, ended with status 0"},
           {3000, done, {{escape}}, 42, "frame 43 of 44 at its end, ended with status 0", false, true},
           {3000, done, {{legend}}, 42, "frame 43 of 44 at its end, ended with status 0"},
           {3000, done, {{escape}}, 42, "frame 43 of 44 at its end, ended with status 0", false, false, true},
       }},
      {"Q closes even in full screen",
       {},
       {
           {0, drawingrun(1), {{fullscreen}, {quit}}, -1, "frame 2 of 44, drawing", true, false, true,
            "frame 2 of 44, drawing"},
       }},
  };
  for (const playcase& c : cases) {
    SCOPED_TRACE(c.what);
    viewerstate s(c.choices);
    for (const moment& m : c.moments) {
      SCOPED_TRACE(std::to_string(m.ms) + " ms, then " + m.status);
      const auto now = T0 + milliseconds(m.ms);
      // Keys come before follow, so a frame asked for by --start does not override a key pressed
      // in the same moment. The requests press returns are ignored here; the pacing test checks
      // them.
      for (const keypress k : m.keys) s.press(k, m.run, now);
      // Called even when no key was pressed, since this is where a replay moves on and where
      // --start takes effect once its frame is finished.
      s.follow(m.run, now);
      EXPECT_EQ(s.stepped().value_or(-1), m.shown);
      EXPECT_EQ(s.status(m.run), m.status);
      EXPECT_EQ(s.fullscreen(), m.full);
      EXPECT_EQ(s.legend(), m.labels);
      EXPECT_EQ(s.closing(), m.closing);
      // Takes the time as well as the run, because the text goes away by itself with no key
      // pressed.
      EXPECT_EQ(s.corner(m.run, now), m.corner);
      // Ties the flag to the wording: "replay paused" does not contain "replaying", so a paused
      // replay has to answer false.
      EXPECT_EQ(s.replaying(), m.status.find("replaying") != std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zoomqt
