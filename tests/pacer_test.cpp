// The pacer over real runs in the library, on a clock of the test's own:
// the clock moves only when the pacer sleeps, so every time below is the
// schedule's, whatever the machine's speed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "app/pacer.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "screenfile/screenreader.h"
#include "screenfile/sharedscreen.h"
#include "testkit/buildlimits.h"
#include "testkit/pacedrun.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::pacedrun;
using testkit::testclock;
using testkit::told;

// Within a frame: the render columns come one by one in equal steps and take
// about half of the frame; the residual columns and the coded blocks follow,
// each in equal steps.
TEST(Pacer, SpreadsEachStepOfAFrameOverItsShare) {
  const double seconds = 44;
  const pacedrun r(seconds, 3);
  const double frame = seconds / 3;
  std::vector<double> render, residual, coded;
  double framestart = frame;  // frame 1, the first with every step
  for (const told& t : r.points) {
    const double at = t.at - r.start;
    if (at <= framestart || at > framestart + frame) continue;
    if (t.where == progresspoint::rendercolumn) render.push_back(at);
    if (t.where == progresspoint::residualcolumn) residual.push_back(at);
    if (t.where == progresspoint::codedblock) coded.push_back(at);
  }
  ASSERT_EQ(render.size(), std::size_t{FRAMESIZE});
  ASSERT_EQ(residual.size(), std::size_t{FRAMESIZE});
  ASSERT_EQ(coded.size(), std::size_t{BLOCKSPERFRAME});
  struct stepcase {
    const char* what;
    const std::vector<double>& times;
    double share;  // of the frame, from the first to the last
  } cases[] = {{"render", render, 0.48}, {"residual", residual, 0.24}, {"coded", coded, 0.18}};
  for (const auto& c : cases) {
    const double step = (c.times.back() - c.times.front()) / (c.times.size() - 1);
    EXPECT_NEAR(c.times.back() - c.times.front(), c.share * frame, 0.02 * frame) << c.what;
    for (std::size_t i = 1; i < c.times.size(); ++i)
      ASSERT_NEAR(c.times[i] - c.times[i - 1], step, 1e-9) << c.what << " " << i;
  }
  EXPECT_LT(render.back(), residual.front());
  EXPECT_LT(residual.back(), coded.front());
}

// The publisher is told each point first, before the pacer waits there, and
// sees every point the drawing tells.
TEST(Pacer, TellsTheScreensPublisherFirst) {
  const pacedrun r(6, 2);
  ASSERT_EQ(r.published.size(), r.points.size());
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    ASSERT_EQ(r.published[i].where, r.points[i].where) << i;
    const double before = i == 0 ? r.start : r.points[i - 1].at;
    ASSERT_EQ(r.published[i].at, before) << i;
  }
}

// A pause asked for through the screen holds the drawing at its next point
// for as long as it lasts; the schedule then goes on from there.
TEST(Pacer, WaitsWhilePausedAndGoesOnAfterwards) {
  const double seconds = 6, pausefrom = 2.5, pauseto = 9;
  const pacedrun r(seconds, 3, [&](double now) {
    return now >= 1000 + pausefrom && now < 1000 + pauseto ? PACEPAUSE : PACERUN;
  });
  for (std::size_t i = 1; i < r.points.size(); ++i) {
    const double at = r.points[i].at - r.start;
    EXPECT_FALSE(at > pausefrom + PACESTEP && at < pauseto) << "point " << i << " passed during the pause";
  }
  const auto ends = r.frameends();
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_NEAR(ends[0], 2, 1e-9);  // before the pause
  EXPECT_NEAR(ends[1], 4 + (pauseto - pausefrom), PACESTEP);
  EXPECT_NEAR(ends[2], seconds + (pauseto - pausefrom), PACESTEP);
}

// Full speed: from the request on, no more waiting; the drawing goes on
// at once, even in the middle of a frame.
TEST(Pacer, RunsTheRestAtFullSpeedWhenAsked) {
  const double seconds = 30, from = 7.3;
  const pacedrun r(seconds, 3, [&](double now) { return now >= 1000 + from ? PACEFULLSPEED : PACERUN; });
  const double last = r.points.back().at - r.start;
  EXPECT_NEAR(last, from, PACESTEP);
  // And once the pace is asked for again, it goes on from where the run is:
  // full speed for 200 points from 0.5 s on, then the pace of 2 s a frame.
  int fastpoints = 0;
  const pacedrun back(6, 3, [&](double now) {
    return now >= 1000 + 0.5 && fastpoints++ < 200 ? PACEFULLSPEED : PACERUN;
  });
  const auto ends = back.frameends();
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_LT(ends[2], 6 - 1);
  EXPECT_GT(ends[2], 6 - 2.5);
  EXPECT_NEAR(ends[2] - ends[1], 2, 1e-9);
}

// The same through a real screen file: a reader writes the request word
// into the file's header while the writer waits, and the writer's pacer
// holds the run until the reader asks it to go on.
TEST(Pacer, PausesAndResumesThroughTheScreenFilesHeader) {
  if (testkit::NOSCREENFILE) GTEST_SKIP() << testkit::NOSCREENFILE;
  testkit::tempdir dir;
  const std::string path = (dir / "screen").string();
  testclock clock;
  testkit::memoryfilesystem files;
  zoomrun run;
  run.coding.files = &files;
  std::string why;
  std::unique_ptr<sharedscreen> shared = makesharedscreen(path, &why);
  ASSERT_TRUE(shared) << why;
  sharedscreen& writer = *shared;
  run.screen.store = std::move(shared);
  screenreader reader;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  const double pausefrom = 1000 + 1.5, pauseto = 1000 + 5;
  bool paused = false, resumed = false;
  clock.onsleep = [&](double now) {
    if (!paused && now >= pausefrom) paused = reader.sendrequest(PACEPAUSE, &why);
    if (paused && !resumed && now >= pauseto) resumed = reader.sendrequest(PACERUN, &why);
  };
  pacer pace(4, 2, clock, &writer, writer.publisher());
  std::vector<double> ends;
  struct endlog final : public drawwatcher {
    pacer& next;
    std::function<void(progresspoint)> then;
    endlog(pacer& p, std::function<void(progresspoint)> t) : next(p), then(std::move(t)) {}
    void progress(progresspoint where) override {
      next.progress(where);
      then(where);
    }
  } watch(pace, [&](progresspoint where) {
    if (where == progresspoint::frameend) ends.push_back(clock.now() - 1000);
  });
  run.screen.watcher = &watch;
  setupscreen(run.screen);
  ASSERT_EQ(zoomsequence(run, 2), 0);
  EXPECT_TRUE(paused && resumed) << why;
  EXPECT_EQ(reader.request(), PACERUN);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0], 2 + (pauseto - pausefrom), PACESTEP + 1e-9);  // the pause fell in frame 0
  EXPECT_NEAR(ends[1], 4 + (pauseto - pausefrom), PACESTEP + 1e-9);
  EXPECT_EQ(reader.finishedframes(), 2);
}

}  // namespace
}  // namespace zoomqt
