// The signal-waiting thread of a run.
#include "app/stopsignals.h"

#ifdef ZOOMQT_STOPSIGNALTHREAD
#include <pthread.h>
#include <signal.h>
#endif

#include <csignal>

namespace zoomqt {

#ifdef ZOOMQT_STOPSIGNALTHREAD

namespace {

// The signals that end a run, and a private one that only tells the waiter
// that the run is over.
sigset_t waitedsignals(bool withfinish) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  if (withfinish) sigaddset(&set, SIGRTMIN);
  return set;
}

sigset_t brokenpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

void waitforsignal(pendingoutputs& pending, bool withpipe) {
  sigset_t set = waitedsignals(true);
  if (withpipe) sigaddset(&set, SIGPIPE);
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  if (signal == SIGRTMIN) return;
  // Said before the lock is taken: a commit holding it backs out or finishes.
  pending.stopping = signal;
  // Held until the end: no commit can start once the files are gone.
  pending.lock.lock();
  pending.removeall();
  endbysignal(signal);
}

}  // namespace

void endbysignal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);  // to this thread, where it is now deliverable: the program ends
}

void blockstopsignals() {
  const sigset_t set = waitedsignals(true);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

stopsignals::stopsignals(pendingoutputs& outputs, bool withpipe) : pending(outputs) {
  blockstopsignals();
  if (!withpipe) {
    waiter = std::thread(waitforsignal, std::ref(pending), false);
    return;
  }
  // The waiter alone has SIGPIPE blocked for good; this thread only while
  // it holds a temporary file.
  const sigset_t pipe = brokenpipe();
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  waiter = std::thread(waitforsignal, std::ref(pending), true);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  pending.holding = [](bool holding) {
    const sigset_t set = brokenpipe();
    pthread_sigmask(holding ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
  };
}

stopsignals::~stopsignals() {
  pthread_kill(waiter.native_handle(), SIGRTMIN);
  waiter.join();
  pending.holding = nullptr;
  // A signal that came after the waiter ended is delivered now, as usual.
  const sigset_t set = waitedsignals(true);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

#else

void blockstopsignals() {}
void endbysignal(int signal) { raise(signal); }
stopsignals::stopsignals(pendingoutputs&, bool) {}
stopsignals::~stopsignals() = default;

#endif

}  // namespace zoomqt
