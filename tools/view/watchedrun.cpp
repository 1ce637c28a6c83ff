// Starting and following the watched run.
#include "view/watchedrun.h"

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/programrun.h"
#include "display/sharedscreen.h"

extern char** environ;

namespace zoomqt {

namespace {

std::string screendirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0' && access(runtime, W_OK) == 0) return runtime;
  return "/tmp";
}

}  // namespace

std::string executabledirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

std::string describestatus(int waitstatus) {
  if (WIFSIGNALED(waitstatus)) return "killed by signal " + std::to_string(WTERMSIG(waitstatus));
  return "status " + std::to_string(WEXITSTATUS(waitstatus));
}

int exitcodeof(int waitstatus) {
  return WIFSIGNALED(waitstatus) ? 128 + WTERMSIG(waitstatus) : WEXITSTATUS(waitstatus);
}

bool watchedrun::start(std::string* why) {
  const std::string program = executabledirectory() + "/zoomqt";
  if (access(program.c_str(), X_OK) != 0) {
    *why = "cannot find " + program;
    return false;
  }
  std::string pattern = screendirectory() + "/zoomqt-screen-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    *why = "cannot create a screen file in " + screendirectory() + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  screen = pattern;

  // The environment as it is, with the screen variable set to the new file.
  const std::string setting = std::string(SCREENVARIABLE) + "=" + screen;
  const std::string prefix = std::string(SCREENVARIABLE) + "=";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(setting.c_str()));
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, env.data());
  if (error != 0) {
    child = -1;
    *why = "cannot start " + program + ": " + std::strerror(error);
    return false;
  }
  return true;
}

std::optional<int> watchedrun::poll() {
  if (!status && child > 0) {
    int waitstatus = 0;
    if (waitpid(child, &waitstatus, WNOHANG) == child) status = waitstatus;
  }
  return status;
}

int watchedrun::wait() {
  if (!status && child > 0) {
    int waitstatus = 0;
    while (waitpid(child, &waitstatus, 0) < 0 && errno == EINTR) {
    }
    status = waitstatus;
  }
  return status.value_or(255 << 8);  // never started: as an exit with 255
}

watchedrun::~watchedrun() {
  if (child > 0) wait();
  if (!screen.empty() && !keep) unlink(screen.c_str());
}

}  // namespace zoomqt
