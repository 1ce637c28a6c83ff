// Waiting for a screen file and for a run.
#include "view/viewerwaits.h"

#include <sys/resource.h>

#include <cstdio>
#include <thread>

#include "view/viewersays.h"

namespace zoomqt {

// Lowers the viewer's own priority and provides two polling loops that sleep POLLTIME between
// looks, so a pending signal is noticed within about that time.
void yieldtowriter() { setpriority(PRIO_PROCESS, 0, 10); }

std::optional<int> openwhenthere(screenreader& reader, const std::string& path, interrupts& signals) {
  bool said = false;
  while (screenfilepending(path)) {
    if (!said) sayline(stderr, "waiting for " + path + " to appear");
    said = true;
    if (const int s = signals.pending()) return interruptedstatus(s);
    std::this_thread::sleep_for(POLLTIME);
  }
  std::string why;
  // Reached once the file is no longer pending; a failed open is final and is not retried.
  if (!reader.open(path, &why)) return fail("cannot read screen file " + path + ": " + why);
  return std::nullopt;
}

std::optional<int> waitforrun(watchedrun& run, interrupts& signals) {
  for (;;) {
    // Polled before the signals, so a run that has already ended reports its status even if an
    // interrupt is pending.
    if (const auto ended = run.poll()) return ended;
    if (const int s = signals.pending()) {
      run.forward(s);
      run.wait();
      return std::nullopt;
    }
    std::this_thread::sleep_for(POLLTIME);
  }
}

}  // namespace zoomqt
