// zoomqt-view: watches zoomqt's screen. Without arguments it runs zoomqt in
// the current directory on a fresh shared screen and shows it live in a
// window, keeping the final screen up until the window is closed. It can
// also show an existing screen file, or save a screen as a PNG.
#include <sys/resource.h>

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "display/screenreader.h"
#include "view/screenpng.h"
#include "view/watchedrun.h"
#if ZOOMQT_VIEW_WINDOW
#include "view/screenwindow.h"
#endif

namespace zoomqt {
namespace {

constexpr const char* USAGE =
    "usage: zoomqt-view [--screen FILE] [--png OUT] [--keep]\n"
    "\n"
    "  (no options)   run zoomqt in the current directory on a fresh shared screen\n"
    "                 and show it live in a window; the final screen stays until the\n"
    "                 window is closed (Esc, Q); S saves zoomqt-screen-NNN.png here\n"
    "  --screen FILE  show the screen file FILE instead, live while it is drawn\n"
    "  --png OUT      no window: write the final screen of a run (or, with --screen,\n"
    "                 that screen as it stands) to OUT as a 1024 x 768 palette PNG\n"
    "  --keep         keep the run's screen file and print its name\n"
    "  --help         show this text\n"
    "\n"
    "Palette components 0..63 are shown as (c * 255 + 31) / 63.\n"
#if !ZOOMQT_VIEW_WINDOW
    "This zoomqt-view was built without SDL2: it has no window, only --png\n"
    "(with or without --screen).\n"
#endif
    ;

struct options {
  std::optional<std::string> screen;
  std::optional<std::string> png;
  bool keep = false;
};

// Watching must not slow the writer: the viewer runs at a lower priority
// than the program it watches, so on a busy machine the writer goes first.
void yieldtowriter() { setpriority(PRIO_PROCESS, 0, 10); }

int fail(const std::string& message) {
  std::fprintf(stderr, "zoomqt-view: %s\n", message.c_str());
  return 1;
}

void announceend(int waitstatus) {
  std::printf("zoomqt-view: zoomqt ended with %s\n", describestatus(waitstatus).c_str());
  std::fflush(stdout);
}

void announcekept(const watchedrun& run) {
  std::printf("zoomqt-view: screen file %s kept\n", run.screenpath().c_str());
  std::fflush(stdout);
}

int savescreenfile(const std::string& screen, const std::string& png) {
  screensnapshot snapshot;
  std::string why;
  if (!readscreenfile(screen, snapshot, &why)) return fail("cannot read screen file " + screen + ": " + why);
  if (!writescreenpng(snapshot, png, &why)) return fail("cannot write PNG " + png + ": " + why);
  return 0;
}

// Runs zoomqt to its end without a window and saves its final screen.
int saverun(const std::string& png, bool keep) {
  watchedrun run;
  std::string why;
  if (!run.start(&why)) return fail(why);
  yieldtowriter();  // after the start: zoomqt keeps the normal priority
  if (keep) run.keepscreen();
  const int status = run.wait();
  announceend(status);
  if (keep) announcekept(run);
  screensnapshot snapshot;
  if (!readscreenfile(run.screenpath(), snapshot, &why))
    return fail("zoomqt left no screen (" + why + ")");
  if (!writescreenpng(snapshot, png, &why)) return fail("cannot write PNG " + png + ": " + why);
  return exitcodeof(status);
}

#if ZOOMQT_VIEW_WINDOW

std::unique_ptr<screenwindow> openwindow(std::string* why) {
  std::string reason;
  auto window = screenwindow::open(&reason);
  if (!window) *why = "no display available (" + reason + "); use --png OUT to save the screen without a window";
  return window;
}

// True while the writer of a screen still runs; a writer that ended without
// saying so (killed) counts as gone.
bool writeralive(const screensnapshot& s) {
  return s.state != SCREENENDED && s.writerpid > 0 && (kill(s.writerpid, 0) == 0 || errno == EPERM);
}

int watchfile(const std::string& screen) {
  screenreader reader;
  std::string why;
  if (!reader.open(screen, &why)) return fail("cannot read screen file " + screen + ": " + why);
  auto window = openwindow(&why);
  if (!window) return fail(why);
  yieldtowriter();
  screensnapshot snapshot;
  reader.snapshot(snapshot);
  for (;;) {
    const bool live = writeralive(snapshot);
    if (live || reader.generation() != snapshot.generation) reader.snapshot(snapshot);
    const char* state = live ? "drawing" : snapshot.state == SCREENENDED ? "ended" : "writer gone";
    if (!window->show(&snapshot, "zoomqt-view: " + screen + " (" + state + ")", live)) return 0;
  }
}

int watchrun(bool keep) {
  std::string why;
  auto window = openwindow(&why);
  if (!window) return fail(why);
  watchedrun run;
  if (!run.start(&why)) return fail(why);
  yieldtowriter();  // after the start: zoomqt keeps the normal priority
  if (keep) run.keepscreen();
  screenreader reader;
  screensnapshot snapshot;
  bool have = false;
  std::optional<int> ended;
  for (;;) {
    if (!ended && (ended = run.poll())) {
      announceend(*ended);
      if (keep) announcekept(run);
    }
    // The writer sets the file up after it starts; until then there is
    // nothing to show. Once it has ended, one last copy is the final screen.
    if (!reader.isopen()) reader.open(run.screenpath(), &why);
    if (reader.isopen() && (!have || !ended || reader.generation() != snapshot.generation)) {
      reader.snapshot(snapshot);
      have = true;
    }
    const std::string title = ended ? "zoomqt-view: zoomqt ended, " + describestatus(*ended)
                                    : std::string("zoomqt-view: zoomqt running");
    if (!window->show(have ? &snapshot : nullptr, title, !ended)) break;
  }
  if (!ended) {
    std::printf("zoomqt-view: window closed; waiting for zoomqt to finish\n");
    std::fflush(stdout);
    announceend(run.wait());
  }
  return exitcodeof(run.wait());
}

#endif

int viewermain(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if ((a == "--screen" || a == "--png") && i + 1 < argc) {
      (a == "--screen" ? o.screen : o.png) = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      std::fprintf(stderr, "zoomqt-view: unknown or incomplete option %s (see --help)\n", argv[i]);
      return 2;
    }
  }
  if (o.keep && o.screen) {
    std::fprintf(stderr, "zoomqt-view: --keep keeps the screen file of a run and has no use with --screen\n");
    return 2;
  }
  if (o.png && o.screen) return savescreenfile(*o.screen, *o.png);
  if (o.png) return saverun(*o.png, o.keep);
#if ZOOMQT_VIEW_WINDOW
  if (o.screen) return watchfile(*o.screen);
  return watchrun(o.keep);
#else
  return fail("built without SDL2, so there is no window; use --png OUT (see --help)");
#endif
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::viewermain(argc, argv); }
