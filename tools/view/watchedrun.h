// One run of zoomqt on a fresh shared screen, started by the viewer: the
// program beside the viewer's own executable, in the current directory,
// with ZOOMQT_SCREEN naming a new screen file and ZOOMQT_PACE its pace. The
// viewer never waits on it except when asked to.
//
// The run ends with the viewer: the viewer passes its signals on, and on
// Linux the run is started with SIGTERM as its parent-death signal, so a
// viewer that is killed (SIGKILL, where it can do nothing) still stops its
// run, which then ends as on any SIGTERM, its earlier files kept. The
// signal comes when the thread that started the run ends; the viewer
// starts it from its main thread, which lives as long as the viewer.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zoomqt {

class watchedrun {
 public:
  watchedrun() = default;
  watchedrun(const watchedrun&) = delete;
  watchedrun& operator=(const watchedrun&) = delete;
  // Waits for a run still going, then removes the screen file unless kept.
  ~watchedrun();

  // Creates the screen file and starts the program at the pace given in
  // seconds (0: full speed); false with *why on failure, and no file left.
  // The program starts with no signal blocked, whatever the viewer blocks.
  bool start(double paceseconds, std::string* why);
  const std::string& screenpath() const { return screen; }
  void keepscreen() { keep = true; }

  // The wait status (as waitpid gives it) once the program has ended;
  // poll asks without waiting. Only after a successful start.
  std::optional<int> poll();
  int wait();
  // Passes a signal on to the program while it runs: SIGINT, SIGTERM and
  // SIGHUP as they are, the three zoomqt takes as a request to stop; any
  // other as SIGTERM, so that the run stops the same clean way.
  void forward(int signal);

 private:
  std::string screen;
  pid_t child = -1;
  std::optional<int> status;
  bool keep = false;
};

// The directory of the running executable, from /proc/self/exe.
std::string executabledirectory();

// The text the viewer shows for an ended run: "status 0", "killed by signal 9".
std::string describestatus(int waitstatus);

// The ended program's status as a shell reports it: a signal n as 128 + n.
int exitcodeof(int waitstatus);

}  // namespace zoomqt
