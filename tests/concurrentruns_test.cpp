// A run owns all it touches: two runs at the same time, on two threads, give
// the files of one run alone; and a run cut after N frames leaves the same
// prefix of the files as a longer run.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "coding/codingstage.h"
#include "testkit/buildlimits.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

std::map<std::string, std::string> firstframes(int frames) {
  testkit::memoryfilesystem fs;
  auto run = std::make_unique<zoomrun>();
  run->coding.files = &fs;
  setupscreen(run->screen);
  EXPECT_EQ(zoomsequence(*run, frames), 0);
  std::map<std::string, std::string> files;
  for (const std::string& name : fs.names()) {
    const std::vector<unsigned char> bytes = fs.contents(name);
    files[name] = std::string(bytes.begin(), bytes.end());
  }
  return files;
}

constexpr int PREFIXFRAMES = 4;

TEST(ConcurrentRuns, TwoRunsAtOnceGiveTheFilesOfOneAlone) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  const auto alone = firstframes(PREFIXFRAMES);
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_EQ(alone.at(KEYFRAMEFILE).size(), 192u * 192u);
  EXPECT_EQ(alone.at(SIZEFILE).size(), 2u * (PREFIXFRAMES - 1));
  std::map<std::string, std::string> first, second;
  std::thread one([&] { first = firstframes(PREFIXFRAMES); });
  std::thread two([&] { second = firstframes(PREFIXFRAMES); });
  one.join();
  two.join();
  EXPECT_EQ(first, alone);
  EXPECT_EQ(second, alone);
}

TEST(ConcurrentRuns, ACutRunLeavesThePrefixOfALongerOne) {
  const auto shorter = firstframes(PREFIXFRAMES), longer = firstframes(PREFIXFRAMES + 2);
  EXPECT_EQ(shorter.at(KEYFRAMEFILE), longer.at(KEYFRAMEFILE));
  const std::string& sizes = shorter.at(SIZEFILE);
  EXPECT_EQ(sizes, longer.at(SIZEFILE).substr(0, sizes.size()));
  std::size_t streambytes = 0;
  for (std::size_t i = 0; i + 1 < sizes.size(); i += 2) {
    streambytes += static_cast<unsigned char>(sizes[i]) + 256u * static_cast<unsigned char>(sizes[i + 1]);
  }
  EXPECT_EQ(shorter.at(STREAMFILE).size(), streambytes);
  EXPECT_EQ(shorter.at(STREAMFILE), longer.at(STREAMFILE).substr(0, streambytes));
  EXPECT_GT(longer.at(STREAMFILE).size(), streambytes) << "the two further frames add their code";
}

}  // namespace
}  // namespace zoomqt
