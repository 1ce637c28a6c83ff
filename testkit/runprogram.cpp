// Programs started as processes: fork, the output files and environment set
// up in the child, then exec; waited for with waitpid.
#include "testkit/runprogram.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace zoomqt::testkit {

namespace {

// An absolute file stays as it is; "log" in "/tmp/a" becomes "/tmp/a/log".
std::string within(const std::string& dir, const std::string& file) {
  return !file.empty() && file.front() == '/' ? file : dir + "/" + file;
}

// In the child, before exec: a file opened for writing onto descriptor fd.
void redirect(const std::string& file, int fd) {
  const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // _exit ends the child without running the exit handlers or flushing the stdio buffers it
  // inherited from the test process.
  if (opened < 0) _exit(127);
  dup2(opened, fd);
  close(opened);
}

}  // namespace

started startprogram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                     const programsetup& setup) {
  started p;
  p.output = within(dir, setup.output);
  const std::string errors = setup.errors.empty() ? p.output : within(dir, setup.errors);
  p.pid = fork();
  if (p.pid == 0) {
    // The files are opened before chdir because their paths already contain dir: a relative dir
    // would otherwise be applied twice.
    redirect(errors, 2);
    if (setup.out == standardoutput::collected) {
      if (errors == p.output)
        dup2(2, 1);  // one open file, so that the two streams never overwrite each other
      else
        redirect(p.output, 1);
    }
    if (setup.out == standardoutput::devfull) redirect("/dev/full", 1);
    if (setup.out == standardoutput::closed) close(1);
    if (setup.out == standardoutput::brokenpipe) {
      int ends[2];
      if (pipe(ends) != 0) _exit(127);
      // With the only read end closed before exec, the program's first write to standard output
      // raises SIGPIPE.
      close(ends[0]);
      dup2(ends[1], 1);
      close(ends[1]);
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (setup.screen.empty())
      unsetenv("ZOOMQT_SCREEN");
    else
      setenv("ZOOMQT_SCREEN", setup.screen.c_str(), 1);
    // Applied after ZOOMQT_SCREEN, so an entry here can replace it; removals come last and win
    // over both.
    for (const auto& [name, value] : setup.set) setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : setup.unset) unsetenv(name.c_str());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure, which the parent then sees as exit status 127. A relative program
    // path containing a slash is resolved in dir, since chdir has already happened.
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  return p;
}

int waitprogram(const started& p) {
  int status = 0;
  if (p.pid < 0 || waitpid(p.pid, &status, 0) != p.pid) return -1;
  // An end by SIGKILL (9) gives 137, the same as a plain exit with 137; waitprogramwithin keeps
  // the two apart.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> waitprogramwithin(const started& p, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // WNOHANG makes waitpid answer 0 while the child still runs, which leads on to the deadline
    // check and another round after 10 ms.
    const pid_t got = p.pid > 0 ? waitpid(p.pid, &status, WNOHANG) : -1;
    if (got == p.pid) return status;
    if (got < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(p.pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
      waitpid(p.pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int runprogram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
               const programsetup& setup) {
  return waitprogram(startprogram(program, args, dir, setup));
}

bool haverecordedsums(const std::string& dir, const std::string& sumsfile) {
  programsetup quiet;
  quiet.output = "/dev/null";
  // sha256sum exits with 0 only when every listed file matches. It runs in dir, so relative names
  // in the list, and a relative sumsfile, are looked up there.
  return runprogram("sha256sum", {"--quiet", "-c", sumsfile}, dir, quiet) == 0;
}

}  // namespace zoomqt::testkit
