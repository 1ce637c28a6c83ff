// An interrupted viewer passes the signal on to the run it started, removes
// its temporary screen file and ends as interrupted.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

// The first child process of pid, once it has one.
pid_t childof(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    if (children >> child && child > 0) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

bool anyfilein(const std::string& dir) { return std::filesystem::directory_iterator(dir) != std::filesystem::directory_iterator(); }

TEST(ViewerInterrupted, RemovesItsScreenFileAndStopsItsRun) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const testkit::tempdir scratch;
    const std::string dir = scratch.str();
    const std::string runtime = dir + "/runtime";  // where the viewer makes its screen file
    std::filesystem::create_directory(runtime);
    testkit::programsetup setup;
    setup.set = {{"XDG_RUNTIME_DIR", runtime}};
    const auto viewer = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--frames", "out"}, dir, setup);

    // The run is held still while the viewer is interrupted, so that it
    // cannot end first, however fast it is.
    const pid_t run = childof(viewer.pid);
    ASSERT_GT(run, 0);
    kill(run, SIGSTOP);
    EXPECT_TRUE(anyfilein(runtime)) << "the screen file is made before the run starts";
    kill(viewer.pid, signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(run, SIGCONT);
    EXPECT_EQ(testkit::waitprogram(viewer), 128 + signal) << testkit::readtext(viewer.output);
    EXPECT_FALSE(anyfilein(runtime)) << "screen file left behind";
    const std::string sizes = dir + "/ZOOMQT.007";
    EXPECT_FALSE(std::filesystem::exists(sizes) && std::filesystem::file_size(sizes) == 86)
        << "the run went on to its end after its viewer was interrupted";
    EXPECT_FALSE(std::filesystem::exists(dir + "/out")) << "no frames written for an interrupted run";
  }
}

}  // namespace
}  // namespace zoomqt
