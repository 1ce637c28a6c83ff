// zoomqt-view as a process whose standard output cannot be written.
#include <gtest/gtest.h>

#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

// Output that never arrived is no success: standard output is checked at
// exit, as in every tool.
TEST(ViewerCommandLine, AnUnwritableStandardOutputIsAnError) {
  testkit::tempdir dir;
  testkit::programsetup full;
  full.out = testkit::standardoutput::devfull;
  for (const char* args : {"--help", "--version"}) {
    SCOPED_TRACE(args);
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {args}, dir.str(), full);
    EXPECT_EQ(testkit::waitprogram(p), 1);
    EXPECT_EQ(testkit::readtext(p.output), "zoomqt-view: standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace zoomqt
