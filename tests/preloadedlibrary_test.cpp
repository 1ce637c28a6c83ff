// The library preloaded into the built program to start it in a perturbed
// floating-point environment runs before main: on a name it does not know
// it ends the program with 99.
#include <gtest/gtest.h>

#include "testkit/fpenvironments.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

TEST(PreloadedWholeRun, ThePreloadedLibraryRunsBeforeMain) {
  testkit::tempdir dir;
  EXPECT_EQ(testkit::runpreloaded(ZOOMQT_PROGRAM, ZOOMQT_PERTURB_LIBRARY, dir.str(), "nosuchenvironment"), 99);
}

}  // namespace
}  // namespace zoomqt
