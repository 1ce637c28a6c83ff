// The endings of a viewer that runs zoomqt: whatever signal ends it, its run
// stops and its temporary screen file is removed, and the viewer ends by
// that same signal, as zoomqt does.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "view/watchedrun.h"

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

// Whether pid is a process that still runs (not ended, nor ended and
// waiting to be reaped).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto state = line.rfind(')');
  return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z';
}

// Whether pid ends within limit.
bool endswithin(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !running(pid);
}

bool anyfilein(const std::string& dir) {
  return std::filesystem::directory_iterator(dir) != std::filesystem::directory_iterator();
}

// Generous: a bound on an ending that must come, never a timing.
constexpr std::chrono::seconds ENDS{120};

TEST(ViewerInterrupted, EndsByTheSignalWithItsRunStoppedAndItsScreenFileRemoved) {
  struct ending {
    const char* what;
    int signal;
    bool sent;  // sent while the run draws; else raised by a write to a pipe whose reader has gone
  } cases[] = {
      {"SIGINT", SIGINT, true},
      {"SIGTERM", SIGTERM, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGPIPE", SIGPIPE, true},
      {"SIGQUIT", SIGQUIT, true},
      {"SIGUSR1", SIGUSR1, true},
      {"SIGUSR2", SIGUSR2, true},
      {"SIGALRM", SIGALRM, true},
      {"SIGXCPU", SIGXCPU, true},
      {"a real-time signal", SIGRTMIN + 3, true},
      {"standard output a pipe closed by its reader (| head -c 1)", SIGPIPE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testkit::tempdir scratch;
    const std::string dir = scratch.str();
    const std::string runtime = dir + "/runtime";  // where the viewer makes its screen file
    std::filesystem::create_directory(runtime);
    testkit::programsetup setup;
    setup.set = {{"XDG_RUNTIME_DIR", runtime}};
    if (!c.sent) setup.out = testkit::standardoutput::brokenpipe;
    const auto viewer = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--frames", "out"}, dir, setup);

    const pid_t run = childof(viewer.pid);
    ASSERT_GT(run, 0);
    if (c.sent) {
      // The run is held still while the viewer is signalled, so that it
      // cannot end first, however fast it is.
      kill(run, SIGSTOP);
      EXPECT_TRUE(anyfilein(runtime)) << "the screen file is made before the run starts";
      kill(viewer.pid, c.signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(run, SIGCONT);
    }
    const auto status = testkit::waitprogramwithin(viewer, ENDS);
    ASSERT_TRUE(status) << "the viewer did not end; " << testkit::readtext(viewer.output);
    EXPECT_EQ(describestatus(*status), "killed by signal " + std::to_string(c.signal))
        << testkit::readtext(viewer.output);
    EXPECT_FALSE(running(run)) << "the viewer ended before its run";
    EXPECT_FALSE(anyfilein(runtime)) << "screen file left behind";
    EXPECT_FALSE(std::filesystem::exists(dir + "/out")) << "frames written after the signal";
    const std::string sizes = dir + "/ZOOMQT.007";
    if (c.sent) {
      EXPECT_FALSE(std::filesystem::exists(sizes) && std::filesystem::file_size(sizes) == 86)
          << "the run went on to its end after its viewer was signalled";
    }
  }
}

// SIGKILL gives the viewer no chance to act: its run stops all the same,
// by the parent-death signal it was started with, and leaves no output
// file of its own.
TEST(ViewerInterrupted, AViewerKilledOutrightStillStopsItsRun) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  const std::string runtime = dir + "/runtime";
  std::filesystem::create_directory(runtime);
  testkit::programsetup setup;
  setup.set = {{"XDG_RUNTIME_DIR", runtime}};
  const auto viewer = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--frames", "out"}, dir, setup);
  const pid_t run = childof(viewer.pid);
  ASSERT_GT(run, 0);
  kill(run, SIGSTOP);
  kill(viewer.pid, SIGKILL);
  const auto status = testkit::waitprogramwithin(viewer, ENDS);
  ASSERT_TRUE(status);
  EXPECT_EQ(describestatus(*status), "killed by signal 9");
  kill(run, SIGCONT);
  EXPECT_TRUE(endswithin(run, ENDS)) << "the run never ended";
  for (const char* name : {"ZOOMQT.005", "ZOOMQT.006", "ZOOMQT.007"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name << ": the run went on without its viewer";
}

}  // namespace
}  // namespace zoomqt
