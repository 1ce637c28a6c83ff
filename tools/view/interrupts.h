// The signals that would end the viewer, taken as requests, not as sudden
// deaths: they are blocked while the viewer runs and asked for at its
// waiting points, so that it can stop the run it started and remove its
// temporary screen file before it ends, and then it ends by the same
// signal, as zoomqt does.
//
// Taken: every signal whose default action ends a program and that comes
// from outside it rather than from a fault of its own: SIGHUP, SIGINT,
// SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF,
// SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR and the real-time signals. SIGPIPE is
// among them: a write to a closed pipe then fails with EPIPE (the viewer
// goes on to its cleanup) and the signal waits to be taken like the others.
// Not taken: SIGKILL and SIGSTOP, which no program can take, and the
// signals of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS). A viewer killed with SIGKILL leaves its screen file; its run
// stops all the same (view/watchedrun.h).
#pragma once

namespace zoomqt {

class interrupts {
 public:
  // Blocks the signals in this thread and in threads started after: make it
  // first, before any thread starts.
  interrupts();
  interrupts(const interrupts&) = delete;
  interrupts& operator=(const interrupts&) = delete;

  // The signal that arrived, taken off the pending ones, or 0. The first
  // one taken is kept: later calls answer it again.
  int pending();

  // Ends the program by the signal taken, if one was (or is pending now),
  // as that signal's default action does; returns when there is none. Call
  // it once everything the viewer made is removed.
  void endiftaken();

 private:
  int taken = 0;
};

// A shell's status for an end by this signal.
inline int interruptedstatus(int signal) { return 128 + signal; }

}  // namespace zoomqt
