// OMP_NUM_THREADS means to a run what it means to OpenMP's runtime: for each
// value, and unset, the probe started with it prints the same count twice.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "testkit/threadsettings.h"

namespace zoomqt {
namespace {

// The probe's two counts, OpenMP's and the library's, started with setup.
std::pair<int, int> probe(const testkit::programsetup& setup) {
  const testkit::tempdir dir;
  testkit::programsetup s = setup;
  s.output = "counts";
  s.errors = "said";  // libgomp's own complaint about a value it refuses
  EXPECT_EQ(testkit::runprogram(ZOOMQT_THREADCOUNT_PROBE, {}, dir.str(), s), 0);
  std::istringstream in(testkit::readtext(dir / "counts"));
  int openmp = -1, library = -2;
  in >> openmp >> library;
  return {openmp, library};
}

class OpenMPThreadSetting : public ::testing::TestWithParam<testkit::threadsettingcase> {};

TEST_P(OpenMPThreadSetting, TheLibraryReadsItAsOpenMPDoes) {
  testkit::programsetup setup;
  setup.set = {{"OMP_NUM_THREADS", GetParam().value}};
  const auto [openmp, library] = probe(setup);
  EXPECT_EQ(library, openmp) << "OMP_NUM_THREADS=\"" << GetParam().value << '"';
  if (GetParam().count != 0) {
    EXPECT_EQ(library, GetParam().count);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, OpenMPThreadSetting, ::testing::ValuesIn(testkit::threadsettingcases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(OpenMPThreadSetting, UnsetBothCountTheProcessorsThisProcessMayUse) {
  testkit::programsetup setup;
  setup.unset = {"OMP_NUM_THREADS"};
  const auto [openmp, library] = probe(setup);
  EXPECT_EQ(library, openmp);
  EXPECT_GE(library, 1);
}

}  // namespace
}  // namespace zoomqt
