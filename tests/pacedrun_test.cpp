// A paced run of the built program: pacing only waits, so the run leaves
// the recorded files, whatever ZOOMQT_PACE asks for.
#include <gtest/gtest.h>

#include <string>

#include "testkit/builtprograms.h"
#include "testkit/recordedsums.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::referencesums;

// Pacing only waits: a paced run leaves the recorded files. Set but empty is
// full speed, like unset. How the pace is kept is tested on a given clock.
TEST(PaceSetting, APacedRunLeavesTheRecordedFiles) {
  for (const char* pace : {"1.5", "", "0"}) {
    SCOPED_TRACE(pace);
    testkit::tempdir dir;
    testkit::programsetup setup = testkit::outputsapart("out.txt", "err.txt");
    setup.set = {{"ZOOMQT_PACE", pace}};
    EXPECT_EQ(testkit::runprogram(ZOOMQT_PROGRAM, {}, dir.str(), setup), 0);
    EXPECT_EQ(testkit::readtext(dir / "err.txt"), "");
    EXPECT_TRUE(testkit::haverecordedsums(dir.str(), referencesums));
  }
}

}  // namespace
}  // namespace zoomqt
