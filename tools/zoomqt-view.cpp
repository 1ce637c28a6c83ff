// zoomqt-view: watches zoomqt's screen. Without arguments it runs zoomqt in
// the current directory at a watchable pace on a fresh shared screen and
// shows it live in a window, where the run can be paused, sped up and
// stepped through frame by frame, keeping the final screen up until the
// window is closed. It can also show an existing screen file, and save a
// screen or the 44 frame-end screens as PNGs without a window.
//
// This file is the command line and the choice of mode; the window's state
// machine is view/watcher.h, the exports without a window view/windowless.h.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/toolexit.h"
#include "view/interrupts.h"
#include "view/outputplaces.h"
#include "view/viewercli.h"
#include "view/viewersays.h"
#include "view/windowless.h"
#if ZOOMQT_VIEW_WINDOW
#include "view/windowwatch.h"
#endif

namespace zoomqt {
namespace {

int dispatch(const vieweroptions& o, interrupts& signals) {
  // Where it works, and whether its outputs can go where they are to go,
  // before any run or wait.
  if (const auto why = enterdirectory(o)) return fail(*why);
  std::error_code ignored;
  if (const auto why = outputplaceproblem(o, std::filesystem::current_path(ignored).string())) return fail(*why);
  if (o.windowless()) return exportwithoutwindow(o, signals);
#if ZOOMQT_VIEW_WINDOW
  return watchinwindow(o, signals);
#else
  return fail("built without SDL2, so there is no window; use --png, --frames, --gif or --video");
#endif
}

int viewermain(int argc, char** argv) {
  interrupts signals;  // first, before any thread is started
  const viewercommand command = parseviewercommand(std::vector<std::string>(argv + 1, argv + argc));
  std::fputs(command.out.c_str(), stdout);
  std::fputs(command.err.c_str(), stderr);
  const int status = command.options ? dispatch(*command.options, signals) : command.status;
  signals.endiftaken();  // everything it made is gone by now
  const int finished = finishstandardoutput(VIEWERTOOL, status, 1);
  signals.endiftaken();  // a pipe found closed by the last flush
  return finished;
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::viewermain(argc, argv); }
