// Whole runs in the library over memory files: the files and facts of the
// zoom, the watcher's steps, and failures injected under the file layer.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/escapetime.h"
#include "testkit/frameends.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

using testkit::failpoint;
using testkit::memoryfilesystem;

bool frameis(const graphics& g, std::uint8_t pane, std::uint8_t colour) {
  for (std::int16_t x = 0; x < FRAMESIZE; ++x)
    for (std::int16_t y = 0; y < FRAMESIZE; ++y)
      if (getpanepixel(g, x, y, pane) != colour) return false;
  return true;
}

TEST(WholeRun, FilesAndTheFactsOfTheZoom) {
  memoryfilesystem files;
  zoomrun run;
  run.coding.files = &files;
  std::vector<std::int16_t> caps;
  std::vector<bool> uniform;
  setupscreen(run.screen);
  const testkit::frameends watch(run.screen, [&](int) {
    caps.push_back(run.render.itercap);
    EXPECT_EQ(run.render.itercap, run.render.maxescape + 40);
    uniform.push_back(frameis(run.screen, CURRENTPANE, 191));
  });
  ASSERT_EQ(zoomsequence(run), 0);
  ASSERT_EQ(caps.size(), static_cast<std::size_t>(FRAMECOUNT));

  EXPECT_EQ(files.contents(KEYFRAMEFILE).size(), KEYFRAMEBYTES);
  const auto sizes = files.contents(SIZEFILE);
  const auto stream = files.contents(STREAMFILE);
  ASSERT_EQ(sizes.size(), 86u);
  std::vector<unsigned> entries;
  for (std::size_t i = 0; i < sizes.size(); i += 2) entries.push_back(sizes[i] | sizes[i + 1] << 8);
  EXPECT_EQ(std::accumulate(entries.begin(), entries.end(), std::size_t{0}), stream.size());

  // From frame 39 on every pixel escapes at the centre's count, 447.
  renderstate high;
  high.itercap = 1000;
  high.maxescape = 1000;
  EXPECT_EQ(escapecount(high, run.screen, CENTREREAL, CENTREIMAGINARY), 447 % 256);
  for (int k = 0; k < FRAMECOUNT; ++k) EXPECT_EQ(uniform[k], k >= 39) << "frame " << k;
  for (int k = 39; k < FRAMECOUNT; ++k) EXPECT_EQ(entries[k - 1], 36u) << "frame " << k;
  ASSERT_GE(stream.size(), 180u);
  EXPECT_TRUE(std::all_of(stream.end() - 180, stream.end(), [](unsigned char b) { return b == 0; }));
  EXPECT_TRUE(std::is_sorted(caps.begin(), caps.end()));
  EXPECT_GT(caps.back(), 447);
  EXPECT_EQ(caps[38], caps[FRAMECOUNT - 1]);
}

// Every step of a frame tells its watcher, in the order it is drawn.
class progresslog final : public drawwatcher {
 public:
  void progress(progresspoint where) override { points.push_back(where); }
  std::vector<progresspoint> points;
};

std::vector<progresspoint> expectedprogress(int frames) {
  std::vector<progresspoint> points;
  for (int k = 0; k < frames; ++k) {
    points.push_back(progresspoint::label);
    points.insert(points.end(), FRAMESIZE, progresspoint::rendercolumn);
    if (k >= 1) {
      points.push_back(progresspoint::repair);
      points.insert(points.end(), FRAMESIZE, progresspoint::residualcolumn);
      points.insert(points.end(), 36, progresspoint::codedblock);
    }
    points.insert(points.end(), {progresspoint::copy, progresspoint::zoom, progresspoint::frameend});
  }
  return points;
}

TEST(WholeRun, TellsItsWatcherEveryStepInOrder) {
  for (const renderform form : {renderform::fast, renderform::reference}) {
    const int frames = form == renderform::fast ? FRAMECOUNT : 3;
    memoryfilesystem files;
    progresslog log;
    zoomrun run;
    run.form = form;
    run.coding.files = &files;
    setupscreen(run.screen);
    run.screen.watcher = &log;
    ASSERT_EQ(zoomsequence(run, frames), 0);
    EXPECT_EQ(log.points, expectedprogress(frames)) << (form == renderform::fast ? "fast" : "reference");
  }
}

// "file005_HOW" for ZOOMQT.005.
std::string casename(const char* file, const char* how) {
  std::string name = std::string(file).substr(7) + "_" + how;  // "005_..."
  return "file" + name;
}

// Failures injected under the file layer. The coder's bytes reach it in
// writes of OUTPUTBUFFER bytes and a last shorter one when the file is
// finished, so a file of n bytes takes n / OUTPUTBUFFER writes, rounded up;
// the size file takes 43 writes of two. After the failing write no other
// reaches the file layer.
struct injected {
  const char* file;
  failpoint::call what;
  long index;
};

void PrintTo(const injected& i, std::ostream* os) { *os << i.file << " call " << static_cast<int>(i.what) << " #" << i.index; }

class RunCannotWrite : public ::testing::TestWithParam<injected> {};

TEST_P(RunCannotWrite, StopsAtTheFirstFailureAndSaysWhy) {
  const injected& i = GetParam();
  memoryfilesystem files(failpoint{i.file, i.what, i.index});
  zoomrun run;
  run.coding.files = &files;
  setupscreen(run.screen);
  ::testing::internal::CaptureStderr();
  const std::int16_t result = zoomsequence(run);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(err, "zoomqt: " + std::string(i.file) + ": Input/output error\n");
  EXPECT_EQ(files.strayCalls, 0);  // nothing went through a stream that failed to open
  EXPECT_EQ(files.names(), std::vector<std::string>{}) << "no temporary file is left";
  if (i.what == failpoint::call::write) {
    EXPECT_EQ(files.writecount(i.file), i.index + 1);
  }
}

constexpr long STREAMBYTES = 598377;  // the reference run's stream file
constexpr long writesfor(long bytes) { return (bytes + static_cast<long>(OUTPUTBUFFER) - 1) / static_cast<long>(OUTPUTBUFFER); }

INSTANTIATE_TEST_SUITE_P(
    Injected, RunCannotWrite,
    ::testing::Values(injected{"ZOOMQT.005", failpoint::call::open, 0}, injected{"ZOOMQT.007", failpoint::call::open, 0},
                      injected{"ZOOMQT.006", failpoint::call::open, 0},
                      injected{"ZOOMQT.006", failpoint::call::write, 0},
                      injected{"ZOOMQT.006", failpoint::call::write, writesfor(KEYFRAMEBYTES) / 2},
                      injected{"ZOOMQT.006", failpoint::call::write, writesfor(KEYFRAMEBYTES) - 1},
                      injected{"ZOOMQT.006", failpoint::call::close, 0},
                      injected{"ZOOMQT.005", failpoint::call::write, 0},
                      injected{"ZOOMQT.005", failpoint::call::write, writesfor(STREAMBYTES) / 2},
                      injected{"ZOOMQT.005", failpoint::call::write, writesfor(STREAMBYTES) - 1},
                      injected{"ZOOMQT.005", failpoint::call::close, 0},
                      injected{"ZOOMQT.007", failpoint::call::write, 0},
                      injected{"ZOOMQT.007", failpoint::call::write, CODEDFRAMES / 2},
                      injected{"ZOOMQT.007", failpoint::call::write, CODEDFRAMES - 1},
                      injected{"ZOOMQT.007", failpoint::call::close, 0}),
    [](const auto& info) {
      const failpoint::call c = info.param.what;
      const std::string how = c == failpoint::call::open    ? "open"
                              : c == failpoint::call::close ? "close"
                                                            : "write" + std::to_string(info.param.index);
      return casename(info.param.file, how.c_str());
    });

}  // namespace
}  // namespace zoomqt
