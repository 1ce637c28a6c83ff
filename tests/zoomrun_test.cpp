// Whole runs in the library over memory files: the files and facts of the
// zoom, the watcher's steps, and failures injected under the file layer.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "decoding/runcheck.h"
#include "display/pane.h"
#include "render/escapetime.h"
#include "app/frameends.h"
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
  const frameends watch(run.screen, [&](int) {
    caps.push_back(run.render.itercap);
    EXPECT_EQ(run.render.itercap, run.render.maxescape + 40);
    uniform.push_back(frameis(run.screen, CURRENTPANE, 191));
  });
  ASSERT_EQ(zoomsequence(run), 0);
  ASSERT_EQ(caps.size(), static_cast<std::size_t>(FRAMECOUNT));

  EXPECT_EQ(files.contents(KEYFRAMEFILE).size(), KEYFRAMEBYTES);
  const auto sizes = files.contents(SIZEFILE);
  const auto stream = files.contents(STREAMFILE);
  ASSERT_EQ(sizes.size(), SIZEFILEBYTES);
  std::vector<unsigned> entries;
  for (std::size_t i = 0; i < sizes.size(); i += 2) entries.push_back(sizes[i] | sizes[i + 1] << 8);
  EXPECT_EQ(std::accumulate(entries.begin(), entries.end(), std::size_t{0}), stream.size());

  // From frame 39 on every pixel escapes at the centre's count, 447.
  renderstate high;
  high.itercap = 1000;
  high.maxescape = 1000;
  EXPECT_EQ(escapecount(high, run.screen, CENTREREAL, CENTREIMAGINARY), 447 % 256);
  for (int k = 0; k < FRAMECOUNT; ++k) EXPECT_EQ(uniform[k], k >= 39) << "frame " << k;
  // So their residual is empty: a byte of 00 a block.
  for (int k = 39; k < FRAMECOUNT; ++k) EXPECT_EQ(entries[k - 1], unsigned{BLOCKSPERFRAME}) << "frame " << k;
  const std::size_t emptytail = std::size_t{FRAMECOUNT - 39} * BLOCKSPERFRAME;
  ASSERT_GE(stream.size(), emptytail);
  EXPECT_TRUE(std::all_of(stream.end() - static_cast<long>(emptytail), stream.end(), [](unsigned char b) { return b == 0; }));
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
      points.insert(points.end(), BLOCKSPERFRAME, progresspoint::codedblock);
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
// the size file takes one write of two bytes a coded frame. After the
// failing write no other reaches the file layer. A write is named by its
// place among a whole run's writes to that file.
enum class nthwrite { first, middle, last };

struct injected {
  const char* file;
  failpoint::call what;
  nthwrite which = nthwrite::first;  // for writes
};

void PrintTo(const injected& i, std::ostream* os) {
  static const char* const nth[] = {"first", "middle", "last"};
  *os << i.file << " call " << static_cast<int>(i.what);
  if (i.what == failpoint::call::write) *os << ", its " << nth[static_cast<int>(i.which)] << " write";
}

constexpr long writesfor(std::size_t bytes) { return static_cast<long>((bytes + OUTPUTBUFFER - 1) / OUTPUTBUFFER); }

// How many writes a whole run hands each file: for the key frame and the
// size file as their fixed sizes ask for; for the stream, whose size is the
// run's, as a run with nothing injected hands it (which also holds every
// file's writes to its size).
long writesofawholerun(const std::string& file) {
  if (file == KEYFRAMEFILE) return writesfor(KEYFRAMEBYTES);
  if (file == SIZEFILE) return CODEDFRAMES;
  memoryfilesystem files;
  zoomrun run;
  run.coding.files = &files;
  setupscreen(run.screen);
  EXPECT_EQ(zoomsequence(run), 0);
  EXPECT_EQ(files.writecount(STREAMFILE), writesfor(files.contents(STREAMFILE).size()));
  EXPECT_EQ(files.writecount(KEYFRAMEFILE), writesfor(KEYFRAMEBYTES));
  EXPECT_EQ(files.writecount(SIZEFILE), CODEDFRAMES);
  return files.writecount(file);
}

long writeindex(const injected& i) {
  if (i.which == nthwrite::first) return 0;
  const long writes = writesofawholerun(i.file);
  return i.which == nthwrite::middle ? writes / 2 : writes - 1;
}

class RunCannotWrite : public ::testing::TestWithParam<injected> {};

TEST_P(RunCannotWrite, StopsAtTheFirstFailureAndSaysWhy) {
  const injected& i = GetParam();
  const long index = i.what == failpoint::call::write ? writeindex(i) : 0;
  memoryfilesystem files(failpoint{i.file, i.what, index});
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
    EXPECT_EQ(files.writecount(i.file), index + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Injected, RunCannotWrite,
    ::testing::Values(injected{"ZOOMQT.005", failpoint::call::open}, injected{"ZOOMQT.007", failpoint::call::open},
                      injected{"ZOOMQT.006", failpoint::call::open},
                      injected{"ZOOMQT.006", failpoint::call::write, nthwrite::first},
                      injected{"ZOOMQT.006", failpoint::call::write, nthwrite::middle},
                      injected{"ZOOMQT.006", failpoint::call::write, nthwrite::last},
                      injected{"ZOOMQT.006", failpoint::call::close},
                      injected{"ZOOMQT.005", failpoint::call::write, nthwrite::first},
                      injected{"ZOOMQT.005", failpoint::call::write, nthwrite::middle},
                      injected{"ZOOMQT.005", failpoint::call::write, nthwrite::last},
                      injected{"ZOOMQT.005", failpoint::call::close},
                      injected{"ZOOMQT.007", failpoint::call::write, nthwrite::first},
                      injected{"ZOOMQT.007", failpoint::call::write, nthwrite::middle},
                      injected{"ZOOMQT.007", failpoint::call::write, nthwrite::last},
                      injected{"ZOOMQT.007", failpoint::call::close}),
    [](const auto& info) {
      const failpoint::call c = info.param.what;
      const nthwrite n = info.param.which;
      const std::string how = c == failpoint::call::open    ? "open"
                              : c == failpoint::call::close ? "close"
                              : n == nthwrite::first        ? "write0"
                              : n == nthwrite::middle       ? "writemiddle"
                                                            : "writelast";
      return casename(info.param.file, how.c_str());
    });

}  // namespace
}  // namespace zoomqt
