// A screen file or a run of the viewer's own, in the window.
#include "view/windowwatch.h"

#include <memory>
#include <string>

#include "pacerequests.h"
#include "view/screenwindow.h"
#include "view/viewersays.h"
#include "view/viewerwaits.h"
#include "view/watchedrun.h"
#include "view/watcher.h"
#include "view/writerwatch.h"

namespace zoomqt {

namespace {

std::unique_ptr<screenwindow> openwindow(std::string* why) {
  std::string reason;
  auto window = screenwindow::open(&reason);
  if (!window) *why = reason + "; without a window use --png, --frames, --gif or --video";
  return window;
}

// Turns until the window is closed or an interrupt arrives; answers the
// signal, or 0.
int watchuntilclosed(watcher& w, interrupts& signals) {
  for (;;) {
    if (const int s = signals.pending()) return s;
    if (!w.turn()) return 0;
  }
}

int watchfile(const vieweroptions& o, interrupts& signals) {
  const std::string& path = *o.screen;
  std::string why;
  // A file that is there but no screen file is refused at once; one still
  // to come is waited for in the window.
  if (screenreader probe; !screenfilepending(path) && !probe.open(path, &why))
    return fail("cannot read screen file " + path + ": " + why);
  auto window = openwindow(&why);
  if (!window) return fail(why);
  yieldtowriter();
  processwatch writer;
  watcher w(*window, writer, {.path = path, .choices = o.choices()});
  const int signal = watchuntilclosed(w, signals);
  w.leave();
  if (signal != 0) return interruptedstatus(signal);
  return w.seen().phase == runphase::cutshort ? 1 : 0;
}

int watchrun(const vieweroptions& o, interrupts& signals) {
  std::string why;
  auto window = openwindow(&why);
  if (!window) return fail(why);
  watchedrun run;
  if (!run.start(o.runpace(), &why)) return fail(why);
  yieldtowriter();
  if (o.keep) run.keepscreen();
  processwatch writer(&run);
  watcher w(*window, writer,
            {.path = run.screenpath(), .ownrun = true, .paced = o.runpace() > 0, .choices = o.choices()});
  const int signal = watchuntilclosed(w, signals);
  window.reset();
  if (signal != 0) {
    run.forward(signal);
    run.wait();
    return interruptedstatus(signal);
  }
  if (!run.poll()) {
    // Nobody watches any more: the rest of the run goes at full speed, and
    // a pause is lifted so that it cannot wait for ever.
    sayline(stdout, "window closed; zoomqt finishes at full speed");
    std::string ignored;
    if (w.screen().isopen()) w.screen().sendrequest(PACEFULLSPEED, &ignored);
    const auto ended = waitforrun(run, signals);
    if (!ended) return interruptedstatus(signals.pending());
    sayline(stdout, "zoomqt ended with " + describestatus(*ended));
  }
  if (o.keep) sayline(stdout, "screen file " + run.screenpath() + " kept");
  if (w.seen().phase == runphase::cutshort) return 1;
  return exitcodeof(run.wait());
}

}  // namespace

int watchinwindow(const vieweroptions& o, interrupts& signals) {
  return o.screen ? watchfile(o, signals) : watchrun(o, signals);
}

}  // namespace zoomqt
