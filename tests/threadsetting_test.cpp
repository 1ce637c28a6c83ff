// The run's thread count: OMP_NUM_THREADS read as OpenMP's runtime reads
// it, and else the processors the process may run on.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "render/threadcount.h"
#include "testkit/environmentvariable.h"
#include "testkit/threadsettings.h"

namespace zoomqt {
namespace {

using testkit::threadsettingcase;

class ThreadSetting : public ::testing::TestWithParam<threadsettingcase> {};

TEST_P(ThreadSetting, ReadsTheValueAsOpenMPDoes) {
  EXPECT_EQ(threadsetting(GetParam().value), GetParam().count) << "OMP_NUM_THREADS=\"" << GetParam().value << '"';
}

TEST_P(ThreadSetting, GivesTheRunItsCountOrTheProcessors) {
  const testkit::environmentvariable set("OMP_NUM_THREADS", std::string(GetParam().value));
  const int count = GetParam().count != 0 ? GetParam().count : availablecores();
  EXPECT_EQ(runthreadcount(), WITHTHREADS ? count : 1) << "a build without threads has one, whatever the setting";
}

INSTANTIATE_TEST_SUITE_P(Values, ThreadSetting, ::testing::ValuesIn(testkit::threadsettingcases()), [](const auto& info) {
  return "case" + std::to_string(info.index);
});

TEST(ThreadSetting, UnsetGivesNone) { EXPECT_EQ(threadsetting(nullptr), 0); }

// Where libgomp and the library part: a count beyond an int, which libgomp
// takes and wraps into a negative or small int, gives none here.
TEST(ThreadSetting, ACountBeyondAnIntGivesNone) {
  EXPECT_EQ(threadsetting("2147483648"), 0);
  EXPECT_EQ(threadsetting("4294967297"), 0);
  EXPECT_EQ(threadsetting("2147483647"), 2147483647);
}

TEST(RunThreadCount, UnsetIsTheAvailableProcessors) {
  const testkit::environmentvariable unset("OMP_NUM_THREADS", std::nullopt);
  EXPECT_EQ(runthreadcount(), availablecores());
  EXPECT_GE(availablecores(), 1);
}

#if defined(__linux__)
// The affinity mask, not the machine's processors: held to one processor,
// then to two where there are two, the count follows.
TEST(AvailableCores, FollowTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) allowed.push_back(cpu);
  }
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(availablecores(), static_cast<int>(allowed.size()));
  for (std::size_t n = 1; n <= 2 && n <= allowed.size(); ++n) {
    cpu_set_t held;
    CPU_ZERO(&held);
    for (std::size_t k = 0; k < n; ++k) CPU_SET(allowed[k], &held);
    ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
    EXPECT_EQ(availablecores(), static_cast<int>(n));
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  }
}
#endif

}  // namespace
}  // namespace zoomqt
