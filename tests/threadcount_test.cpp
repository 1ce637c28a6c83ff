// Whole runs of the zoom in the library, into memory: the three files must
// be the recorded output of the literal program (tests/data/reference.sha256)
// at every thread count, given as OMP_NUM_THREADS.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "render/threadcount.h"
#include "testkit/environmentvariable.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/recordedsums.h"
#include "testkit/sha256.h"

namespace zoomqt {
namespace {

using testkit::recordedsums;
using testkit::sha256;

class ThreadCount : public ::testing::TestWithParam<int> {};

TEST_P(ThreadCount, WritesTheRecordedFilesAtThisThreadCount) {
  const auto sums = recordedsums();
  ASSERT_EQ(sums.size(), 3u);
  if (!WITHTHREADS && GetParam() > 1) GTEST_SKIP() << "skipped: this build has no threads";
  testkit::memoryfilesystem memory;
  std::unique_ptr<zoomrun> run;
  {
    const testkit::environmentvariable threads("OMP_NUM_THREADS", std::to_string(GetParam()));
    run = std::make_unique<zoomrun>();  // its thread count is read here, from the setting
  }
  ASSERT_EQ(run->fastwork.threads, GetParam());
  run->coding.files = &memory;
  setupscreen(run->screen);
  const std::int16_t status = zoomsequence(*run);
  EXPECT_EQ(status, 0);
  for (const auto& [name, sum] : sums) EXPECT_EQ(sha256(memory.contents(name)), sum) << name;
  EXPECT_EQ(memory.contents(KEYFRAMEFILE).size(), KEYFRAMEBYTES);
  EXPECT_EQ(memory.contents(SIZEFILE).size(), 2u * CODEDFRAMES);
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadCount, ::testing::Values(1, 2, 7),
                         [](const auto& info) { return std::to_string(info.param) + "threads"; });

}  // namespace
}  // namespace zoomqt
