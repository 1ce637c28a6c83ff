// A whole run in the library paced on a clock of the test's own: the clock
// moves only when the pacer sleeps, so every time a test sees is the
// schedule's, whatever the machine's speed. The screen lives in private
// memory; its watchers' requests follow a script.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/pacer.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "screenfile/sharedscreen.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt::testkit {

class testclock final : public paceclock {
 public:
  double now() override { return time; }
  void sleepfor(double seconds) override {
    EXPECT_GT(seconds, 0);
    EXPECT_LE(seconds, PACESTEP + 1e-12) << "one wait longer than a step would not see a pause";
    time += seconds;
    if (onsleep) onsleep(time);
  }
  double time = 1000;  // any start will do
  std::function<void(double now)> onsleep;  // what watchers do meanwhile
};

struct told {
  progresspoint where;
  double at;
};

// A screen in private memory whose watchers' requests follow a script, with
// a publisher that notes each point it is told and when.
class scriptedscreen final : public screenstore, public pacerequests {
 public:
  explicit scriptedscreen(paceclock& c) : clock(c) {}
  std::uint8_t* pixels() override { return picture.data(); }
  rgb* palette() override { return colours.data(); }
  std::uint32_t request() override { return script ? script(clock.now()) : PACERUN; }
  drawwatcher* publisher() override { return &published; }

  struct log final : public drawwatcher {
    explicit log(paceclock& c) : clock(c) {}
    void progress(progresspoint where) override { points.push_back({where, clock.now()}); }
    paceclock& clock;
    std::vector<told> points;
  };

  std::function<std::uint32_t(double now)> script;
  paceclock& clock;
  log published{clock};

 private:
  std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(std::size_t{SCREENWIDTH} * SCREENHEIGHT, 0);
  std::array<rgb, 256> colours{};
};

// Each point and the clock's time once the pacer has let the drawing go on.
class afterpacing final : public drawwatcher {
 public:
  afterpacing(pacer& p, paceclock& c) : pace(p), clock(c) {}
  void progress(progresspoint where) override {
    pace.progress(where);
    points.push_back({where, clock.now()});
  }
  pacer& pace;
  paceclock& clock;
  std::vector<told> points;
};

struct pacedrun {
  testclock clock;
  scriptedscreen* screen = nullptr;
  std::vector<told> points;      // after each wait
  std::vector<told> published;   // as the screen's publisher was told
  double start = 0;

  pacedrun(double seconds, int frames, std::function<std::uint32_t(double)> script = {}) {
    testkit::memoryfilesystem files;
    zoomrun run;
    run.coding.files = &files;
    auto store = std::make_unique<scriptedscreen>(clock);
    screen = store.get();
    screen->script = std::move(script);
    run.screen.store = std::move(store);
    pacer pace(seconds, frames, clock, screen, screen->publisher());
    afterpacing watch(pace, clock);
    run.screen.watcher = &watch;
    setupscreen(run.screen);
    start = clock.now();
    EXPECT_EQ(zoomsequence(run, frames), 0);
    points = watch.points;
    published = screen->published.points;
  }

  // The times at which each frame ended, from the start.
  std::vector<double> frameends() const {
    std::vector<double> ends;
    for (const told& t : points)
      if (t.where == progresspoint::frameend) ends.push_back(t.at - start);
    return ends;
  }
};

}  // namespace zoomqt::testkit
