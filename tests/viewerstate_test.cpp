// What the viewer shows for each key, what it asks of the writer, and what
// its title says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pacerequests.h"
#include "view/viewerstate.h"

namespace zoomqt {
namespace {

runview drawingrun(int finished, std::uint32_t request = 0) {
  runview r;
  r.phase = runphase::drawing;
  r.finished = finished;
  r.request = request;
  return r;
}

runview endedrun(int finished, int status) {
  runview r;
  r.phase = runphase::ended;
  r.finished = finished;
  r.exitstatus = status;
  return r;
}

struct stepcase {
  const char* what;
  runview run;
  std::vector<viewerkey> keys;
  int shown;  // frame-end screen shown, -1 the live screen
  const char* title;
};

TEST(ViewerStepping, KeysMoveThroughTheFinishedFramesOnly) {
  using enum viewerkey;
  const stepcase cases[] = {
      {"live while drawing", drawingrun(5), {}, -1, "zoomqt-view: frame 6 of 44, drawing"},
      {"back to the newest finished", drawingrun(5), {previous}, 4, "zoomqt-view: frame 5 of 44 at its end, drawing"},
      {"back twice", drawingrun(5), {previous, previous}, 3, "zoomqt-view: frame 4 of 44 at its end, drawing"},
      {"forward past the newest is live", drawingrun(5), {previous, next}, -1, "zoomqt-view: frame 6 of 44, drawing"},
      {"Right on the live screen stays", drawingrun(5), {next, next}, -1, "zoomqt-view: frame 6 of 44, drawing"},
      {"Home is the first", drawingrun(5), {first}, 0, "zoomqt-view: frame 1 of 44 at its end, drawing"},
      {"no further back than the first", drawingrun(5), {first, previous}, 0,
       "zoomqt-view: frame 1 of 44 at its end, drawing"},
      {"End is the live screen", drawingrun(5), {first, last}, -1, "zoomqt-view: frame 6 of 44, drawing"},
      {"nothing finished yet", drawingrun(0), {previous, first}, -1, "zoomqt-view: frame 1 of 44, drawing"},
      {"ended: the final screen", endedrun(FRAMECOUNT, 0), {}, -1, "zoomqt-view: frame 44 of 44, ended with status 0"},
      {"ended: back from the final", endedrun(FRAMECOUNT, 0), {previous}, FRAMECOUNT - 2,
       "zoomqt-view: frame 43 of 44 at its end, ended with status 0"},
      {"ended: forward stops at the last", endedrun(FRAMECOUNT, 0), {previous, next, next}, FRAMECOUNT - 1,
       "zoomqt-view: frame 44 of 44 at its end, ended with status 0"},
      {"ended: End is the last", endedrun(FRAMECOUNT, 0), {first, last}, FRAMECOUNT - 1,
       "zoomqt-view: frame 44 of 44 at its end, ended with status 0"},
      {"ended early", endedrun(3, 255), {}, -1, "zoomqt-view: frame 3 of 44, ended with status 255"},
      {"ended early, back", endedrun(3, 255), {previous}, 1,
       "zoomqt-view: frame 2 of 44 at its end, ended with status 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    viewerstate s;
    for (const viewerkey k : c.keys) s.step(k, c.run);
    EXPECT_EQ(s.stepped().value_or(-1), c.shown);
    EXPECT_EQ(s.title(c.run), c.title);
  }
}

TEST(ViewerStepping, FrameReachedStaysWhileTheRunGoesOn) {
  viewerstate s;
  s.step(viewerkey::previous, drawingrun(5));
  EXPECT_EQ(s.stepped(), 4);
  EXPECT_EQ(s.title(drawingrun(9)), "zoomqt-view: frame 5 of 44 at its end, drawing");
  s.step(viewerkey::next, drawingrun(9));
  EXPECT_EQ(s.stepped(), 5);
}

TEST(ViewerPacing, SpacePausesAndResumesEnterGoesFullSpeed) {
  viewerstate s;
  EXPECT_EQ(s.requestfor(viewerkey::pause, drawingrun(2, PACERUN)), PACEPAUSE);
  EXPECT_EQ(s.requestfor(viewerkey::pause, drawingrun(2, PACEPAUSE)), PACERUN);
  EXPECT_EQ(s.requestfor(viewerkey::previous, drawingrun(2, PACERUN)), std::nullopt);
  EXPECT_EQ(s.requestfor(viewerkey::fullspeed, drawingrun(2, PACERUN)), PACEFULLSPEED);
  // Once at full speed, a pause resumes at full speed.
  EXPECT_EQ(s.requestfor(viewerkey::pause, drawingrun(3, PACEFULLSPEED)), PACEPAUSE);
  EXPECT_EQ(s.requestfor(viewerkey::pause, drawingrun(3, PACEPAUSE)), PACEFULLSPEED);
  // A run that no longer draws is asked nothing.
  EXPECT_EQ(s.requestfor(viewerkey::pause, endedrun(FRAMECOUNT, 0)), std::nullopt);
  runview gone = drawingrun(7);
  gone.phase = runphase::writergone;
  EXPECT_EQ(s.requestfor(viewerkey::fullspeed, gone), std::nullopt);
}

TEST(ViewerTitle, SaysTheRunsStateAndTheFileWatched) {
  struct titlecase {
    runview run;
    const char* title;
  } cases[] = {
      {drawingrun(2, PACEPAUSE), "zoomqt-view: frame 3 of 44, paused"},
      {drawingrun(2, PACEFULLSPEED), "zoomqt-view: frame 3 of 44, drawing at full speed"},
      {[] {
         runview r = drawingrun(12);
         r.phase = runphase::cutshort;
         return r;
       }(),
       "zoomqt-view: frame 13 of 44, cut short"},
      {[] {
         runview r = drawingrun(7);
         r.phase = runphase::writergone;
         r.file = "s.bin";
         return r;
       }(),
       "zoomqt-view: frame 8 of 44, writer gone (s.bin)"},
      {[] {
         runview r;
         r.file = "s.bin";
         return r;
       }(),
       "zoomqt-view: no frame of 44 yet, waiting for s.bin"},
      {[] {
         runview r;
         r.phase = runphase::starting;
         return r;
       }(),
       "zoomqt-view: frame 1 of 44, starting"},
      {[] {
         runview r = endedrun(FRAMECOUNT, 0);
         r.exitstatus.reset();
         r.file = "s.bin";
         return r;
       }(),
       "zoomqt-view: frame 44 of 44, ended (s.bin)"},
  };
  for (const auto& c : cases) EXPECT_EQ(viewerstate{}.title(c.run), c.title);
}

}  // namespace
}  // namespace zoomqt
