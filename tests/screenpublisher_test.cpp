// When a run's screen is published, whoever carries the copies: the rule of
// screenfile/screenpublisher.h on a publisher that only records what it puts
// out, on a clock of the test's own, step by step as a table of moments.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pacerequests.h"
#include "runcounts.h"
#include "screenfile/screenpublisher.h"

namespace zoomqt {
namespace {

using namespace std::chrono_literals;

// The shortest time between two publications at ordinary points; the waits of 15, 1 and 16 ms in
// the cases are chosen around it.
constexpr std::chrono::microseconds INTERVAL = 16ms;

// What it puts out, as "live 7" (the top left pixel then) and "frame 3".
class recordingpublisher final : public screenpublisher {
 public:
  // The clock reads the test's own variable by reference, so time moves only when the test adds to
  // it, and that variable must outlive the publisher.
  explicit recordingpublisher(std::chrono::steady_clock::time_point& now)
      : screenpublisher(INTERVAL, [&now] { return now; }) {}
  std::uint32_t word = PACERUN;
  std::vector<std::string> put;

 private:
  std::uint32_t asked() override { return word; }
  // Reads the pixel at the moment of publication, so the record tells which drawing was put out.
  void putlive() override { put.push_back("live " + std::to_string(pixels()[0])); }
  void putframe(int k) override { put.push_back("frame " + std::to_string(k)); }
};

enum class act { point, frameend, draw, palette, wait, ask };

// One step of a case. The put list holds only what this step puts out, and an empty list demands
// that nothing is.
struct moment {
  act what;
  int value = 0;  // the pixel drawn, the milliseconds waited, the word the watchers hold
  std::vector<std::string> put{};  // put out at this moment
  std::uint32_t answer = PACERUN;  // what request() answers, for ask
};

struct publicationcase {
  const char* name;
  std::vector<moment> moments;
};

// Each case runs on a new publisher with its clock at the start. In the second, the points at 0 ms
// after drawing 1 and at 15 ms after drawing 2 put out nothing; the point at 16 ms puts out "live
// 2", so the interval counts as over when exactly reached and the 1 is never seen. In the waiting
// case, the second 16 ms bring nothing, because that point is already out.
const publicationcase CASES[] = {
    {"the first point puts out the screen (its palette is new)",
     {{act::draw, 7}, {act::point, 0, {"live 7"}}}},
    {"points within the interval put out nothing, the first after it the screen as it is then",
     {{act::point, 0, {"live 0"}},
      {act::draw, 1},
      {act::point},
      {act::wait, 15},
      {act::draw, 2},
      {act::point},
      {act::wait, 1},
      {act::point, 0, {"live 2"}}}},
    {"a palette changed is put out at the next point, within the interval",
     {{act::point, 0, {"live 0"}}, {act::palette}, {act::draw, 3}, {act::point, 0, {"live 3"}}, {act::point}}},
    {"a frame's end puts out the frame's screen, then the live one, however soon",
     {{act::frameend, 0, {"frame 0", "live 0"}}, {act::draw, 4}, {act::frameend, 0, {"frame 1", "live 4"}}}},
    {"a pause puts out the point the run is held at, once",
     {{act::point, 0, {"live 0"}},
      {act::draw, 5},
      {act::point},
      {act::ask, PACEPAUSE, {"live 5"}, PACEPAUSE},
      {act::ask, PACEPAUSE, {}, PACEPAUSE},
      {act::wait, 100},
      {act::ask, PACEPAUSE, {}, PACEPAUSE}}},
    {"a pacer waiting at a point puts it out once it has stood the interval",
     {{act::point, 0, {"live 0"}},
      {act::draw, 6},
      {act::point},
      {act::ask, PACERUN},
      {act::wait, 16},
      {act::ask, PACERUN, {"live 6"}},
      {act::wait, 16},
      {act::ask, PACERUN}}},
    {"a point already put out is not put out again for a pause",
     {{act::point, 0, {"live 0"}}, {act::ask, PACEPAUSE, {}, PACEPAUSE}}},
    {"the watchers' word as the pacer takes it: run, pause, full speed, anything else run",
     {{act::point, 0, {"live 0"}},
      {act::ask, PACEFULLSPEED, {}, PACEFULLSPEED},
      {act::ask, PACERUN},
      {act::ask, 7},
      {act::ask, -1}}},
};

class Publication : public testing::TestWithParam<publicationcase> {};

TEST_P(Publication, PutsOutWhatTheRuleSays) {
  std::chrono::steady_clock::time_point now{};
  recordingpublisher p(now);
  drawwatcher* watcher = p.publisher();
  ASSERT_NE(watcher, nullptr);
  int step = 0;
  for (const moment& m : GetParam().moments) {
    SCOPED_TRACE("moment " + std::to_string(step++));
    // Cleared before each step, so that a publication is charged to the step that caused it.
    p.put.clear();
    switch (m.what) {
      case act::point: watcher->progress(progresspoint::rendercolumn); break;
      case act::frameend: watcher->progress(progresspoint::frameend); break;
      // Changes the pixel without telling the publisher, which can show it only at a later point
      // or request.
      case act::draw: p.pixels()[0] = static_cast<std::uint8_t>(m.value); break;
      case act::palette: p.changed(); break;
      case act::wait: now += std::chrono::milliseconds(m.value); break;
      case act::ask:
        // A value of -1 becomes the largest 32-bit word, which request() must answer as run.
        p.word = static_cast<std::uint32_t>(m.value);
        EXPECT_EQ(p.request(), m.answer);
        break;
    }
    EXPECT_EQ(p.put, m.put);
  }
}

// Test names may hold only letters, digits and underscores and must be unique. The letters of the
// description are kept, up to 40, and the index in front keeps two alike apart: the first case
// becomes 0_thefirstpointputsoutthescreenitspalettei.
INSTANTIATE_TEST_SUITE_P(Rule, Publication, testing::ValuesIn(CASES), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c)
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) name += *c;
  return std::to_string(info.index) + "_" + name.substr(0, 40);
});

TEST(Publication, FrameScreensStopAtTheRunsFrameCountAndTheLiveScreenGoesOn) {
  std::chrono::steady_clock::time_point now{};
  recordingpublisher p(now);
  // Signals one frame end more than the run has frames, with the clock standing still, so the
  // interval never accounts for a live screen.
  for (int k = 0; k <= FRAMECOUNT; ++k) p.publisher()->progress(progresspoint::frameend);
  int frames = 0, lives = 0;
  for (const std::string& s : p.put) (s.rfind("frame ", 0) == 0 ? frames : lives) += 1;
  EXPECT_EQ(frames, FRAMECOUNT);
  EXPECT_EQ(lives, FRAMECOUNT + 1);
  // Each counted frame end adds a pair, frame then live, so frame k stands at index 2k and the
  // last at 2 * FRAMECOUNT - 2. The extra frame end adds a live screen alone.
  EXPECT_EQ(p.put[2 * FRAMECOUNT - 2], "frame " + std::to_string(FRAMECOUNT - 1));
}

}  // namespace
}  // namespace zoomqt
