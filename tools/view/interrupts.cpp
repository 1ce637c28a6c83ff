// Blocked signals, collected without a handler.
#include "view/interrupts.h"

#include <signal.h>

#include <ctime>
#include <initializer_list>

#include "app/stopsignals.h"

namespace zoomqt {

namespace {

// Blocking and collecting build their set here, so each signal blocked is one that sigtimedwait
// can later take from the pending ones, with no handler run.
sigset_t interruptset() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF,
                           SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR})
    sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

}  // namespace

interrupts::interrupts() {
  const sigset_t set = interruptset();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int interrupts::pending() {
  if (taken != 0) return taken;
  const sigset_t set = interruptset();
  // A zero timeout makes the wait a poll: with nothing pending it fails at once and taken stays 0.
  const timespec now{0, 0};
  const int signal = sigtimedwait(&set, nullptr, &now);
  if (signal > 0) taken = signal;
  return taken;
}

void interrupts::endiftaken() {
  if (const int signal = pending()) endbysignal(signal);
}

}  // namespace zoomqt
