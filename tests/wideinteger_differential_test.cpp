// The 128-bit integers of the software extended format in 64-bit halves
// against the compiler's own unsigned __int128, operation by operation, at
// ZOOMQT_DIFFERENTIAL_CASES operand sets each (default 2,000,000; CI runs
// 100,000,000): what the software format computes on targets without the
// built-in type is then what it computes with it. The sets come from a
// fixed seed per block, the same on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include "testkit/differentialcases.h"
#include "testkit/wideintegers.h"

namespace zoomqt {
namespace {

#if defined(__SIZEOF_INT128__)

using testkit::casesperoperation;

class HalvesAgainstInt128 : public testing::TestWithParam<testkit::wideoperation> {};

TEST_P(HalvesAgainstInt128, EveryOperandSetGivesTheSameBits) {
  const testkit::wideoperation& op = GetParam();
  const std::int64_t count = casesperoperation();
  constexpr std::int64_t BLOCK = 1 << 16;
  const std::int64_t blocks = (count + BLOCK - 1) / BLOCK;
  std::atomic<std::int64_t> differences{0};
  std::mutex firstlock;
  std::string first;
  const auto seedbase = std::hash<std::string>{}(op.name);
#pragma omp parallel for schedule(dynamic)
  for (std::int64_t block = 0; block < blocks; ++block) {
    testkit::wideoperands operands(seedbase + static_cast<std::uint64_t>(block));
    const std::int64_t end = std::min(count, (block + 1) * BLOCK);
    std::int64_t local = 0;
    std::string why;
    for (std::int64_t i = block * BLOCK; i < end; ++i) {
      if (!op.check(operands, why) && local++ == 0) {
        const std::lock_guard<std::mutex> hold(firstlock);
        if (first.empty()) first = why;
      }
    }
    differences += local;
  }
  EXPECT_EQ(differences.load(), 0) << op.name << ", " << count << " sets; first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Operations, HalvesAgainstInt128, testing::ValuesIn(testkit::wideoperations()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

#else

TEST(HalvesAgainstInt128, EveryOperandSetGivesTheSameBits) {
  GTEST_SKIP() << "skipped: this compiler has no unsigned __int128 to compare the 64-bit halves with";
}

#endif

}  // namespace
}  // namespace zoomqt
