// A run cut short by SIGINT, SIGTERM or SIGHUP leaves no temporary file and
// the earlier output files exactly as they were.
//
// The three signals are blocked in the thread that makes a stopsignals, and
// so in every thread started after it; one thread of its own waits for them
// (sigwait). When one comes, it takes the pending files' lock (a commit in
// progress finishes or is undone first), removes the temporary files and
// ends the program by the same signal with its default action. No signal
// handler runs and nothing global changes but the signal mask.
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
  explicit stopsignals(pendingoutputs& pending);
  ~stopsignals();
  stopsignals(const stopsignals&) = delete;
  stopsignals& operator=(const stopsignals&) = delete;

 private:
#ifdef ZOOMQT_STOPSIGNALTHREAD
  std::thread waiter;
#endif
};

}  // namespace zoomqt
