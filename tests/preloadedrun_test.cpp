// The built program started in perturbed floating-point environments, set
// before main by a library preloaded into it, writes the recorded files.
#include <gtest/gtest.h>

#include <string_view>

#include "testkit/fpenvironments.h"
#include "testkit/fpperturb.h"
#include "testkit/recordedsums.h"
#include "testkit/sha256.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::nameof;

class PreloadedWholeRun : public ::testing::TestWithParam<std::string_view> {};

TEST_P(PreloadedWholeRun, TheProgramWritesTheRecordedFiles) {
  testkit::tempdir dir;
  ASSERT_EQ(testkit::runpreloaded(ZOOMQT_PROGRAM, ZOOMQT_PERTURB_LIBRARY, dir.str(), GetParam()), 0);
  for (const auto& [name, sum] : testkit::recordedsums()) EXPECT_EQ(testkit::sha256(testkit::readfile(dir / name)), sum) << name;
}

INSTANTIATE_TEST_SUITE_P(Environments, PreloadedWholeRun, ::testing::ValuesIn(testkit::fpperturbations()), nameof);

}  // namespace
}  // namespace zoomqt
