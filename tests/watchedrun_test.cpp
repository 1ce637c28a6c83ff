// How the viewer reports the end of the run it watched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "view/watchedrun.h"

namespace zoomqt {
namespace {

// The wait status of a real child that ends as told.
int endedchild(int exitstatus, int signal) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (signal != 0) raise(signal);
    _exit(exitstatus);
  }
  int waitstatus = 0;
  waitpid(pid, &waitstatus, 0);
  return waitstatus;
}

TEST(RunStatus, ExitsAndSignalsAreToldApart) {
  struct statuscase {
    int exitstatus, signal;
    const char* text;
    int exitcode;
  } cases[] = {
      {0, 0, "status 0", 0},
      {255, 0, "status 255", 255},  // zoomqt's own failure, not a signal
      {1, 0, "status 1", 1},
      {0, SIGKILL, "killed by signal 9", 128 + 9},
      {0, SIGTERM, "killed by signal 15", 128 + 15},
  };
  for (const auto& c : cases) {
    const int waitstatus = endedchild(c.exitstatus, c.signal);
    EXPECT_EQ(describestatus(waitstatus), c.text);
    EXPECT_EQ(exitcodeof(waitstatus), c.exitcode) << c.text;
  }
}

}  // namespace
}  // namespace zoomqt
