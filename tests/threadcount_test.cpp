// Whole runs of the zoom in the library, into memory: the three files must
// be the recorded output of the literal program (tests/data/reference.sha256)
// at every thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <memory>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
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
  const int before = omp_get_max_threads();
  omp_set_num_threads(GetParam());
  testkit::memoryfilesystem memory;
  auto run = std::make_unique<zoomrun>();
  run->coding.files = &memory;
  setupscreen(run->screen);
  const std::int16_t status = zoomsequence(*run);
  omp_set_num_threads(before);
  EXPECT_EQ(status, 0);
  for (const auto& [name, sum] : sums) EXPECT_EQ(sha256(memory.contents(name)), sum) << name;
  EXPECT_EQ(memory.contents(KEYFRAMEFILE).size(), KEYFRAMEBYTES);
  EXPECT_EQ(memory.contents(SIZEFILE).size(), 2u * CODEDFRAMES);
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadCount, ::testing::Values(1, 2, 7),
                         [](const auto& info) { return std::to_string(info.param) + "threads"; });

}  // namespace
}  // namespace zoomqt
