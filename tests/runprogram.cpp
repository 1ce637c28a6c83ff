/*
 * Runs a program in a child process and collects its output in a file. The child redirects its
 * descriptors, enters the directory and adjusts its environment before execv, while the parent
 * returns at once with the pid and the output path. waitprogram later reaps that pid, so it should
 * be called once for each start. A child that cannot enter the directory or execute the program
 * ends with status 127.
 */
#include "runprogram.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace zoomqt::testkit {

started startprogram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                     const std::string& screen, const std::vector<std::string>& unset, standardoutput out) {
  started p;
  p.output = dir + "/.program-output";
  p.pid = fork();
  if (p.pid == 0) {
    // Opened before chdir, so a relative dir is resolved from the caller's directory.
    const int fd = open(p.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    if (out == standardoutput::collected) dup2(fd, 1);
    if (out == standardoutput::devfull) dup2(open("/dev/full", O_WRONLY), 1);
    if (out == standardoutput::closed) close(1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (screen.empty())
      unsetenv("ZOOMQT_SCREEN");
    else
      setenv("ZOOMQT_SCREEN", screen.c_str(), 1);
    for (const auto& name : unset) unsetenv(name.c_str());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the test process.
    _exit(127);
  }
  return p;
}

int waitprogram(const started& p) {
  int status = 0;
  if (waitpid(p.pid, &status, 0) != p.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string freshdirectory(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("zoomqt-test-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace zoomqt::testkit
