// A run cut short by SIGINT, SIGTERM or SIGHUP leaves no temporary file and
// the earlier output files exactly as they were; a signal that comes once a
// commit's journal is on the disk lets that commit finish first, and the
// new files stand (files/outputcommit.h, step 4).
//
// The three signals are blocked in the thread that makes a stopsignals, and
// so in every thread started after it; one thread of its own waits for them
// (sigwait). When one comes, it tells the pending outputs (stopping), takes
// their lock (a commit in progress backs out at its decision, or finishes),
// removes the temporary files and ends the program by the same signal with
// its default action. No signal handler runs and nothing global changes but
// the signal mask.
//
// With brokenpipe (the tools that write exports), SIGPIPE is waited for too,
// but only while a temporary file exists: the thread that creates one
// blocks SIGPIPE until the last is gone. While a temporary file exists such
// a tool writes nothing but that file, so a write to a closed pipe (standard
// output, a FIFO written in place) still ends it at once by SIGPIPE, as it
// always did, and a SIGPIPE sent to it meanwhile removes the file first.
//
// On Windows, and in WebAssembly (which has neither process signals nor,
// in a build without them, threads), the signals are left as they are: an
// interrupted run leaves its temporary files, and the earlier files
// untouched.
#pragma once

#include <thread>

#include "files/outputfile.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define ZOOMQT_STOPSIGNALTHREAD 1
#endif

namespace zoomqt {

// Blocks the three signals in the calling thread, and so in every thread it
// starts from then on: call it before any other thread starts.
void blockstopsignals();

// Ends the program by signal as its default action does, from the calling
// thread: the action set back to the default, the signal unblocked in this
// thread and raised to it. Returns only for a signal whose default is to do
// nothing.
void endbysignal(int signal);

class stopsignals {
 public:
  // Blocks the signals (blockstopsignals) and starts the waiting thread.
  explicit stopsignals(pendingoutputs& pending, bool brokenpipe = false);
  ~stopsignals();
  stopsignals(const stopsignals&) = delete;
  stopsignals& operator=(const stopsignals&) = delete;

 private:
#ifdef ZOOMQT_STOPSIGNALTHREAD
  pendingoutputs& pending;
  std::thread waiter;
#endif
};

}  // namespace zoomqt
