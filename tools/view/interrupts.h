// The viewer's interrupts (SIGINT, SIGTERM, SIGHUP) taken as requests, not
// as sudden deaths: they are blocked while the viewer runs and asked for at
// its waiting points, so that it can remove its temporary screen file and
// pass the signal on to the run it started before it ends.
#pragma once

namespace zoomqt {

class interrupts {
 public:
  // Blocks the three signals in this thread and in threads started after.
  interrupts();
  interrupts(const interrupts&) = delete;
  interrupts& operator=(const interrupts&) = delete;

  // The signal that arrived, taken off the pending ones, or 0.
  int pending();

 private:
  int taken = 0;
};

// A shell's status for an end by this signal.
inline int interruptedstatus(int signal) { return 128 + signal; }

}  // namespace zoomqt
