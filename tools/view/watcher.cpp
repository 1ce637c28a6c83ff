// The watcher's turns.
#include "view/watcher.h"

#include <utility>

#include "pacerequests.h"
#include "view/screenpng.h"
#include "view/viewersays.h"
#include "view/watchedrun.h"

namespace zoomqt {

namespace {

// An unchanged generation needs no copy, except this often, to find a file
// cut short under the viewer.
constexpr auto COPYCHECK = std::chrono::seconds(1);

}  // namespace

watcher::watcher(screenwindow& w, writerwatch& wr, watchsetup s)
    : window(w), writer(wr), setup(std::move(s)), state(setup.choices) {
  if (!setup.ownrun) view.file = setup.path;
}

bool watcher::turn() {
  refresh();
  const auto now = setup.now();
  for (const keypress k : keys) press(k, now);
  keys.clear();
  if (state.closing()) return false;
  state.follow(view, now);
  windowview shown;
  shown.screen = picture();
  shown.title = state.title(view);
  shown.corner = state.corner(view, now);
  const bool moving =
      view.phase == runphase::drawing || view.phase == runphase::starting || view.phase == runphase::waiting;
  shown.live = moving || state.replaying() || !shown.corner.empty();
  shown.fullscreen = state.fullscreen();
  shown.legend = state.legend();
  return window.show(shown, keys);
}

void watcher::refresh() {
  if (setup.ownrun && !view.exitstatus) {
    if (const auto ended = writer.ended()) {
      view.exitstatus = exitcodeof(*ended);
      sayline(setup.out, "zoomqt ended with " + describestatus(*ended));
    }
  }
  if (!reader.isopen()) {
    std::string why;
    if (!screenfilepending(setup.path) && !reader.open(setup.path, &why) && !setup.ownrun && !refused) {
      refused = true;
      sayline(setup.err, "cannot read screen file " + setup.path + ": " + why);
    }
    if (!reader.isopen()) {
      view.phase = setup.ownrun ? (view.exitstatus ? runphase::ended : runphase::starting) : runphase::waiting;
      return;
    }
  }
  if (view.phase == runphase::cutshort) return;  // the last picture stays
  // The file's picture changes only when the writer publishes, which moves
  // the generation: an unchanged one needs no copy.
  const auto now = setup.now();
  const bool moved = !havelive || reader.generation() != livesnapshot.generation || now - lastcopy > COPYCHECK;
  if (moved) lastcopy = now;
  screensnapshot fresh;
  bool whole = moved && !reader.failed() && reader.snapshot(fresh);
  // A writer gone in the middle of a publication leaves no whole copy:
  // with none before, its torn one is the best there is.
  if (moved && !whole && !havelive && !reader.failed() && !writer.present(reader, fresh)) whole = true;
  // Any of these reads may be the first to find the file cut short; what
  // it read then is not the file's, and the title keeps the last frame.
  const int finished = reader.finishedframes();
  const std::uint32_t request = reader.request();
  if (reader.failed()) {
    view.phase = runphase::cutshort;
    sayline(setup.err, "screen file " + setup.path + ": " + reader.failure());
    return;
  }
  if (whole) {
    livesnapshot = std::move(fresh);
    havelive = true;
  }
  view.finished = finished;
  view.request = request;
  if (setup.ownrun && view.exitstatus) view.phase = runphase::ended;
  else if (!havelive || livesnapshot.state == SCREENSETTINGUP) view.phase = runphase::starting;
  else if (livesnapshot.state == SCREENENDED) view.phase = runphase::ended;
  else if (setup.ownrun || writeralive(livesnapshot, reader, writer)) view.phase = runphase::drawing;
  else view.phase = runphase::writergone;
}

void watcher::press(keypress key, viewerclock::time_point now) {
  if (key.key == viewerkey::screenshot) screenshot(picture());
  const auto request = state.press(key, view, now);
  if (!request || !reader.isopen() || !setup.paced) return;
  std::string why;
  if (!reader.sendrequest(*request, &why)) {
    sayline(setup.err, "cannot ask the writer: " + why);
    return;
  }
  pausedbyus = *request == PACEPAUSE;
  view.request = *request;
}

const screensnapshot* watcher::picture() {
  const auto k = state.stepped();
  if (!k) return havelive ? &livesnapshot : nullptr;
  if (cachedframe != *k && view.phase != runphase::cutshort && reader.framesnapshot(*k, framecache))
    cachedframe = *k;
  return cachedframe == *k ? &framecache : (havelive ? &livesnapshot : nullptr);
}

// What the window shows, without anything laid over it, under a new name.
void watcher::screenshot(const screensnapshot* shown) {
  if (!shown) return;
  std::string written, why;
  if (writenewscreenpng(*shown, setup.screenshots, "zoomqt-screen", &written, &why))
    sayline(setup.out, "saved " + written);
  else
    sayline(setup.err, "cannot save a screenshot: " + why);
}

void watcher::leave() {
  if (pausedbyus && reader.isopen() && reader.request() == PACEPAUSE) {
    std::string ignored;
    reader.sendrequest(PACERUN, &ignored);
  }
}

}  // namespace zoomqt
