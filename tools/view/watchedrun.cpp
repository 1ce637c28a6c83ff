// Starting and following the watched run.
#include "view/watchedrun.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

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

// In the child between fork and exec, where only async-signal-safe calls
// may be made: no signal blocked, the parent-death signal set, and the exec.
// A parent that ended before the signal was set would never send it: the
// child then finds itself adopted and ends. An exec that fails writes its
// errno into report.
[[noreturn]] void becomerun(const char* program, char* const* argv, char* const* env, pid_t parent, int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  if (getppid() != parent) _exit(127);
  execve(program, argv, env);
  const int error = errno;
  [[maybe_unused]] const ssize_t told = write(report, &error, sizeof error);
  _exit(127);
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

  // The environment as it is, with the screen variable set to the new file
  // and the pace to the one asked for.
  char pacetext[32];
  const auto written = std::to_chars(pacetext, pacetext + sizeof pacetext - 1, paceseconds);
  *written.ptr = '\0';
  const std::string settings[] = {std::string(SCREENVARIABLE) + "=" + pattern,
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
  // The exec's failure comes back through a pipe that closes on a good one.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *why = std::string("cannot start ") + program + ": " + std::strerror(errno);
    unlink(pattern.c_str());
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) becomerun(program.c_str(), argv, env.data(), parent, report[1]);
  close(report[1]);
  int error = pid < 0 ? errno : 0;
  if (pid > 0) {
    ssize_t got = 0;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != sizeof error) error = 0;
  }
  close(report[0]);
  if (pid > 0 && error != 0) {
    int ignored = 0;
    while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
  if (pid < 0 || error != 0) {
    *why = "cannot start " + program + ": " + std::strerror(error);
    unlink(pattern.c_str());
    return false;
  }
  child = pid;
  screen = pattern;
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
  const bool taken = signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
  if (child > 0 && !poll()) kill(child, taken ? signal : SIGTERM);
}

watchedrun::~watchedrun() {
  if (child > 0) wait();
  if (!screen.empty() && !keep) unlink(screen.c_str());
}

}  // namespace zoomqt
