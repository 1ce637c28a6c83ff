// Starting and following the watched run.
#include "view/watchedrun.h"

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/programrun.h"
#include "screenfile/sharedscreen.h"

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

bool watchedrun::start(double paceseconds, std::string* why) {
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

  // The environment as it is, with the screen variable set to the new file
  // and the pace to the one asked for.
  char pacetext[32];
  const auto written = std::to_chars(pacetext, pacetext + sizeof pacetext - 1, paceseconds);
  *written.ptr = '\0';
  const std::string settings[] = {std::string(SCREENVARIABLE) + "=" + screen,
                                  std::string(PACEVARIABLE) + "=" + pacetext};
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& s : settings)
      replaced = replaced || std::strncmp(*e, s.c_str(), s.find('=') + 1) == 0;
    if (!replaced) env.push_back(*e);
  }
  for (const std::string& s : settings) env.push_back(const_cast<char*>(s.c_str()));
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int error = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, env.data());
  posix_spawnattr_destroy(&attributes);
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

void watchedrun::forward(int signal) {
  if (child > 0 && !poll()) kill(child, signal);
}

watchedrun::~watchedrun() {
  if (child > 0) wait();
  if (!screen.empty() && !keep) unlink(screen.c_str());
}

}  // namespace zoomqt
