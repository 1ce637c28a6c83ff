// Where the graphics layer ends the program as its library does: every
// drawing call on a screen that never opened, and a run without a usable
// driver. Death tests: the test program runs itself again.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/graphics.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

// Without a usable driver the run ends in set-up, at the first palette
// call, with the graphics library's message on standard output.
TEST(NoDriverDeathTest, EndsInSetUpWithoutFiles) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* message = "^\nBGI Error: Graphics not initialized \\(use 'initgraph'\\)\n\n$";
  for (const bool registered : {false, true}) {
    testkit::tempdir dir;
    EXPECT_EXIT(
        {
          if (chdir(dir.path().c_str()) != 0) std::abort();
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          zoomrun run;
          if (registered) {
            run.screen.loadable.clear();  // registered, but its driver file is missing
            setupscreen(run.screen);
          } else {
            opengraphics(run.screen);
          }
          zoomsequence(run);
        },
        ::testing::ExitedWithCode(255), message);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << (registered ? "driver file missing" : "unregistered");
  }
}

// Every drawing call on a closed screen ends the program with the library's
// message on standard output; setpalette alone does nothing.
TEST(ClosedScreenDeathTest, EveryDrawingCallEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* message = "^\nBGI Error: Graphics not initialized \\(use 'initgraph'\\)\n\n$";
  auto closed = [] {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);  // let the death test see standard output
    return graphics{};
  };
  EXPECT_EXIT({ graphics g = closed(); setrgbpalette(g, 1, 3, 6, 8); }, ::testing::ExitedWithCode(255), message);
  EXPECT_EXIT({ graphics g = closed(); setcolor(g, 1); }, ::testing::ExitedWithCode(255), message);
  EXPECT_EXIT({ graphics g = closed(); line(g, 0, 0, 1, 1); }, ::testing::ExitedWithCode(255), message);
  EXPECT_EXIT({ graphics g = closed(); putpixel(g, 0, 0, 1); }, ::testing::ExitedWithCode(255), message);
  EXPECT_EXIT({ graphics g = closed(); (void)getpixel(g, 0, 0); }, ::testing::ExitedWithCode(255), message);
  EXPECT_EXIT({ graphics g = closed(); outtextxy(g, 0, 0, "01"); }, ::testing::ExitedWithCode(255), message);
  graphics g;
  setpalette(g, 1, 1);
  EXPECT_FALSE(g.open);
}

}  // namespace
}  // namespace zoomqt
