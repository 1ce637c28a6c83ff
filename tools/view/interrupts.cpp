// Blocked signals, collected without a handler.
#include "view/interrupts.h"

#include <signal.h>

#include <ctime>

namespace zoomqt {

namespace {

sigset_t interruptset() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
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
  const timespec now{0, 0};
  const int signal = sigtimedwait(&set, nullptr, &now);
  if (signal > 0) taken = signal;
  return taken;
}

}  // namespace zoomqt
