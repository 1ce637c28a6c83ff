// zoomqt-view: watches zoomqt's screen. Without arguments it runs zoomqt in
// the current directory at a watchable pace on a fresh shared screen and
// shows it live in a window, where the run can be paused, sped up and
// stepped through frame by frame, keeping the final screen up until the
// window is closed. It can also show an existing screen file, and save a
// screen or the 44 frame-end screens as PNGs without a window.
#include <sys/resource.h>
#include <sys/stat.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/toolexit.h"
#include "screenfile/screenreader.h"
#include "view/frameexport.h"
#include "view/interrupts.h"
#include "view/screenpng.h"
#include "view/viewercli.h"
#include "view/viewerstate.h"
#include "view/watchedrun.h"
#if ZOOMQT_VIEW_WINDOW
#include "view/screenwindow.h"
#endif

namespace zoomqt {
namespace {

constexpr const char* TOOL = "zoomqt-view";
constexpr auto POLLTIME = std::chrono::milliseconds(50);
constexpr auto COPYCHECK = std::chrono::seconds(1);

// Watching must not slow the writer: the viewer runs at a lower priority
// than the program it watches, so on a busy machine the writer goes first.
void yieldtowriter() { setpriority(PRIO_PROCESS, 0, 10); }

int fail(const std::string& message) {
  std::fprintf(stderr, "zoomqt-view: %s\n", message.c_str());
  return 1;
}

void say(const std::string& message, std::FILE* to = stdout) {
  std::fprintf(to, "zoomqt-view: %s\n", message.c_str());
  std::fflush(to);
}

// What an export run says goes to standard error when an export has
// standard output to itself.
void tell(const vieweroptions& o, const std::string& message) {
  say(message, o.writesstandardoutput() ? stderr : stdout);
}

// Whether a screen file is there to be opened: a writer creates the file,
// sizes it and then writes its header, so a missing file, an empty one or
// one whose magic is still zero is one to wait for. Anything else is left
// to the reader to accept or refuse.
bool screenfilepending(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return true;
  char magic[8] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(magic, sizeof magic);
  for (const char c : magic)
    if (c != 0) return false;
  return true;
}

// Waits, without a window, for a screen file to appear and opens it.
// Answers the status to end with, or none once it is open.
std::optional<int> openwhenthere(screenreader& reader, const std::string& path, interrupts& signals) {
  bool said = false;
  while (screenfilepending(path)) {
    if (!said) std::fprintf(stderr, "zoomqt-view: waiting for %s to appear\n", path.c_str());
    said = true;
    if (const int s = signals.pending()) return interruptedstatus(s);
    std::this_thread::sleep_for(POLLTIME);
  }
  std::string why;
  if (!reader.open(path, &why)) return fail("cannot read screen file " + path + ": " + why);
  return std::nullopt;
}

// Waits for the run it started, passing an interrupt on to it.
std::optional<int> waitforrun(watchedrun& run, interrupts& signals) {
  for (;;) {
    if (const auto ended = run.poll()) return ended;
    if (const int s = signals.pending()) {
      run.forward(s);
      run.wait();
      return std::nullopt;
    }
    std::this_thread::sleep_for(POLLTIME);
  }
}

// --png of the live screen in the file; unreadable, it is the failure
// noscreen(reason) says. A copy that may be incomplete is written all the
// same, and said, with status 1.
template <typename said>
int savepng(const std::string& screen, const vieweroptions& o, said noscreen) {
  screensnapshot snapshot;
  std::string why;
  const screencopy copy = readscreenfile(screen, snapshot, &why);
  if (copy == screencopy::none) return fail(noscreen(why));
  std::string problem;
  if (!writescreenpng(snapshot, *o.png, &problem, o.exports.scale))
    return fail("cannot write PNG " + *o.png + ": " + problem);
  if (copy == screencopy::torn)
    return fail("screen file " + screen + ": " + why + "; " + *o.png + " may be incomplete");
  return 0;
}

// The frame-end screens as PNGs, a GIF and a video, as asked.
int saveframes(const screenreader& reader, const vieweroptions& o) {
  std::string why;
  const std::string count = std::to_string(o.exports.frames(SCREENNUMBERS).last -
                                           o.exports.frames(SCREENNUMBERS).first + 1);
  if (o.frames) {
    if (!writeframepngs(reader, *o.frames, o.exports, &why)) return fail(why);
    tell(o, count + " frame-end screens written to " + *o.frames);
  }
  if (o.gif || !o.exports.video.empty()) {
    if (!writeframeanimations(reader, o.gif.value_or(""), o.exports, &why)) return fail(why);
    if (o.gif) tell(o, count + " frame-end screens written to " + *o.gif);
    if (!o.exports.video.empty()) tell(o, count + " frame-end screens written to " + o.exports.video);
  }
  return 0;
}

// The exports of a screen file without a window: --png as the screen
// stands, --frames once the writer has finished them (or stopped).
int exportscreenfile(const vieweroptions& o, interrupts& signals) {
  screenreader reader;
  if (const auto status = openwhenthere(reader, *o.screen, signals)) return *status;
  if (o.framesexported()) {
    for (;;) {
      if (reader.finishedframes() >= FRAMECOUNT || reader.failed() || !reader.writerpresent()) break;
      if (const int sig = signals.pending()) return interruptedstatus(sig);
      std::this_thread::sleep_for(POLLTIME);
    }
    if (reader.failed()) return fail("screen file " + *o.screen + ": " + reader.failure());
    if (const int status = saveframes(reader, o); status != 0) return status;
  }
  if (o.png)
    return savepng(*o.screen, o,
                   [&](const std::string& why) { return "cannot read screen file " + *o.screen + ": " + why; });
  return 0;
}

// A run of zoomqt to its end without a window, and its exports.
int exportrun(const vieweroptions& o, interrupts& signals) {
  watchedrun run;
  std::string why;
  if (!run.start(o.runpace(), &why)) return fail(why);
  yieldtowriter();  // after the start: zoomqt keeps the normal priority
  if (o.keep) run.keepscreen();
  const auto ended = waitforrun(run, signals);
  if (!ended) return interruptedstatus(signals.pending());
  tell(o, "zoomqt ended with " + describestatus(*ended));
  if (const int s = signals.pending()) return interruptedstatus(s);  // a closed pipe, say
  if (o.keep) tell(o, "screen file " + run.screenpath() + " kept");
  if (o.framesexported()) {
    screenreader reader;
    if (!reader.open(run.screenpath(), &why)) return fail("zoomqt left no screen (" + why + ")");
    if (const int status = saveframes(reader, o); status != 0) return status;
  }
  if (o.png) {
    const auto noscreen = [](const std::string& reason) { return "zoomqt left no screen (" + reason + ")"; };
    if (const int status = savepng(run.screenpath(), o, noscreen); status != 0) return status;
  }
  return exitcodeof(*ended);
}

#if ZOOMQT_VIEW_WINDOW

std::unique_ptr<screenwindow> openwindow(std::string* why) {
  std::string reason;
  auto window = screenwindow::open(&reason);
  if (!window) *why = "no display available (" + reason + "); use --png OUT or --frames DIR without a window";
  return window;
}

// The window over one screen file: the viewer's own run (run set) or a
// file named by --screen.
class watcher {
 public:
  // paced: whether the writer asks for requests at all; a run of the
  // viewer's own at full speed does not, and is not offered a pause.
  watcher(screenwindow& w, std::string p, watchedrun* r, bool paced)
      : window(w), path(std::move(p)), run(r), paced(paced) {
    if (!run) view.file = path;
  }

  // Shows the screen until the window is closed or an interrupt arrives;
  // answers the signal, or 0.
  int loop(interrupts& signals) {
    std::vector<viewerkey> keys;
    for (;;) {
      if (const int s = signals.pending()) return s;
      refresh();
      for (const viewerkey k : keys) press(k);
      keys.clear();
      const screensnapshot* shown = picture();
      const bool moving = view.phase == runphase::drawing || view.phase == runphase::starting ||
                          view.phase == runphase::waiting;
      if (!window.show(shown, state.title(view), moving, keys)) return 0;
    }
  }

  const runview& seen() const { return view; }
  screenreader& screen() { return reader; }
  bool pausedbyviewer() const { return pausedbyus; }

 private:
  void refresh() {
    if (run && !view.exitstatus) {
      if (const auto ended = run->poll()) {
        view.exitstatus = exitcodeof(*ended);
        say("zoomqt ended with " + describestatus(*ended));
      }
    }
    if (!reader.isopen()) {
      std::string why;
      if (!screenfilepending(path) && !reader.open(path, &why) && !run && !refused) {
        refused = true;
        std::fprintf(stderr, "zoomqt-view: cannot read screen file %s: %s\n", path.c_str(), why.c_str());
      }
      if (!reader.isopen()) {
        view.phase = run ? (view.exitstatus ? runphase::ended : runphase::starting) : runphase::waiting;
        return;
      }
    }
    if (view.phase == runphase::cutshort) return;  // the last picture stays
    // The file's picture changes only when the writer publishes, which moves
    // the generation: an unchanged one needs no copy, except once a second
    // to find a file cut short under the viewer.
    const auto now = std::chrono::steady_clock::now();
    const bool moved = !havelive || reader.generation() != livesnapshot.generation || now - lastcopy > COPYCHECK;
    if (moved) lastcopy = now;
    screensnapshot fresh;
    bool whole = moved && !reader.failed() && reader.snapshot(fresh);
    // A writer gone in the middle of a publication leaves no whole copy:
    // with none before, its torn one is the best there is.
    if (moved && !whole && !havelive && !reader.failed() && !reader.writerpresent()) whole = true;
    // Any of these reads may be the first to find the file cut short; what
    // it read then is not the file's, and the title keeps the last frame.
    const int finished = reader.finishedframes();
    const std::uint32_t request = reader.request();
    if (reader.failed()) {
      view.phase = runphase::cutshort;
      std::fprintf(stderr, "zoomqt-view: screen file %s: %s\n", path.c_str(), reader.failure().c_str());
      return;
    }
    if (whole) {
      livesnapshot = std::move(fresh);
      havelive = true;
    }
    view.finished = finished;
    view.request = request;
    if (run && view.exitstatus) view.phase = runphase::ended;
    else if (!havelive || livesnapshot.state == SCREENSETTINGUP) view.phase = runphase::starting;
    else if (livesnapshot.state == SCREENENDED) view.phase = runphase::ended;
    else if (run || reader.writerpresent()) view.phase = runphase::drawing;
    else view.phase = runphase::writergone;
  }

  void press(viewerkey key) {
    state.step(key, view);
    const auto request = state.requestfor(key, view);
    if (!request || !reader.isopen() || !paced) return;
    std::string why;
    if (!reader.sendrequest(*request, &why)) {
      std::fprintf(stderr, "zoomqt-view: cannot ask the writer: %s\n", why.c_str());
      return;
    }
    pausedbyus = *request == PACEPAUSE;
    view.request = *request;
  }

  const screensnapshot* picture() {
    const auto k = state.stepped();
    if (!k) return havelive ? &livesnapshot : nullptr;
    if (cachedframe != *k && view.phase != runphase::cutshort && reader.framesnapshot(*k, framecache))
      cachedframe = *k;
    return cachedframe == *k ? &framecache : (havelive ? &livesnapshot : nullptr);
  }

  screenwindow& window;
  std::string path;
  watchedrun* run;
  bool paced;
  screenreader reader;
  viewerstate state;
  runview view;
  screensnapshot livesnapshot;
  bool havelive = false;
  screensnapshot framecache;
  int cachedframe = -1;
  bool refused = false;
  bool pausedbyus = false;
  std::chrono::steady_clock::time_point lastcopy{};
};

int watchfile(const std::string& path, interrupts& signals) {
  std::string why;
  // A file that is there but no screen file is refused at once; one still
  // to come is waited for in the window.
  if (screenreader probe; !screenfilepending(path) && !probe.open(path, &why))
    return fail("cannot read screen file " + path + ": " + why);
  auto window = openwindow(&why);
  if (!window) return fail(why);
  yieldtowriter();
  watcher w(*window, path, nullptr, true);
  const int signal = w.loop(signals);
  // A pause this viewer asked for is not left behind for a writer nobody
  // watches any more.
  if (w.pausedbyviewer() && w.screen().isopen() && w.screen().request() == PACEPAUSE) {
    std::string ignored;
    w.screen().sendrequest(PACERUN, &ignored);
  }
  if (signal != 0) return interruptedstatus(signal);
  return w.seen().phase == runphase::cutshort ? 1 : 0;
}

int watchrun(const vieweroptions& o, interrupts& signals) {
  std::string why;
  auto window = openwindow(&why);
  if (!window) return fail(why);
  watchedrun run;
  if (!run.start(o.runpace(), &why)) return fail(why);
  yieldtowriter();  // after the start: zoomqt keeps the normal priority
  if (o.keep) run.keepscreen();
  watcher w(*window, run.screenpath(), &run, o.runpace() > 0);
  const int signal = w.loop(signals);
  window.reset();
  if (signal != 0) {
    run.forward(signal);
    run.wait();
    return interruptedstatus(signal);
  }
  if (!run.poll()) {
    // Nobody watches any more: the rest of the run goes at full speed, and
    // a pause is lifted so that it cannot wait for ever.
    say("window closed; zoomqt finishes at full speed");
    std::string ignored;
    if (w.screen().isopen()) w.screen().sendrequest(PACEFULLSPEED, &ignored);
    const auto ended = waitforrun(run, signals);
    if (!ended) return interruptedstatus(signals.pending());
    say("zoomqt ended with " + describestatus(*ended));
  }
  if (o.keep) say("screen file " + run.screenpath() + " kept");
  if (w.seen().phase == runphase::cutshort) return 1;
  return exitcodeof(run.wait());
}

#endif

int dispatch(const vieweroptions& o, interrupts& signals) {
  if (o.windowless()) return o.screen ? exportscreenfile(o, signals) : exportrun(o, signals);
#if ZOOMQT_VIEW_WINDOW
  if (o.screen) return watchfile(*o.screen, signals);
  return watchrun(o, signals);
#else
  return fail("built without SDL2, so there is no window; use --png OUT or --frames DIR (see --help)");
#endif
}

int viewermain(int argc, char** argv) {
  interrupts signals;  // first, before any thread is started
  const viewercommand command = parseviewercommand(std::vector<std::string>(argv + 1, argv + argc));
  std::fputs(command.out.c_str(), stdout);
  std::fputs(command.err.c_str(), stderr);
  const int status = command.options ? dispatch(*command.options, signals) : command.status;
  signals.endiftaken();  // everything it made is gone by now
  const int finished = finishstandardoutput(TOOL, status, 1);
  signals.endiftaken();  // a pipe found closed by the last flush
  return finished;
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::viewermain(argc, argv); }
