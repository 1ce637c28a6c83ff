// Exports of a run or a screen file.
#include "view/windowless.h"

#include <string>
#include <thread>

#include "common/framenumbers.h"
#include "view/frameexport.h"
#include "view/screenpng.h"
#include "view/viewersays.h"
#include "view/viewerwaits.h"
#include "view/watchedrun.h"

namespace zoomqt {

namespace {

// What an export run says goes to standard error when an export has
// standard output to itself.
void tell(const vieweroptions& o, const std::string& message) {
  sayline(o.writesstandardoutput() ? stderr : stdout, message);
}

// How a screen file that cannot be read is told: a file named by --screen,
// or the one the viewer's own run wrote.
using unreadable = std::string (*)(const std::string& path, const std::string& why);

std::string namedfile(const std::string& path, const std::string& why) {
  return "cannot read screen file " + path + ": " + why;
}

std::string runscreen(const std::string&, const std::string& why) { return "zoomqt left no screen (" + why + ")"; }

// --png: the screen as the file holds it now. A copy that may be
// incomplete is written all the same, and said, with status 1.
int savepng(const std::string& screen, const vieweroptions& o, unreadable said) {
  screensnapshot snapshot;
  std::string why;
  const screencopy copy = readscreenfile(screen, snapshot, &why);
  if (copy == screencopy::none) return fail(said(screen, why));
  std::string problem;
  if (!writescreenpng(snapshot, *o.png, &problem, o.exports.scale))
    return fail("cannot write PNG " + *o.png + ": " + problem);
  if (copy == screencopy::torn)
    return fail("screen file " + screen + ": " + why + "; " + *o.png + " may be incomplete");
  saywrote(o.exports, VIEWERTOOL, shownname(*o.png));
  return 0;
}

// The frame-end screens as PNGs, a GIF and a video, as asked, each said as
// every tool says its exports.
int saveframes(const screenreader& reader, const vieweroptions& o) {
  std::string why;
  const framerange wanted = o.exports.frames();
  if (o.frames) {
    if (!writeframepngs(reader, *o.frames, o.exports, &why)) return fail(why);
    saywrote(o.exports, VIEWERTOOL,
             wrotepictures(wanted, [&o](int number) { return framepngpath(*o.frames, frameindexof(number)); }));
  }
  if (o.gif || !o.exports.video.empty()) {
    if (!writeframeanimations(reader, o.gif.value_or(""), o.exports, &why)) return fail(why);
    if (o.gif) saywrote(o.exports, VIEWERTOOL, wrotefile(*o.gif, wanted));
    if (!o.exports.video.empty()) saywrote(o.exports, VIEWERTOOL, wrotevideo(o.exports, wanted));
  }
  return 0;
}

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
  if (o.png) return savepng(*o.screen, o, namedfile);
  return 0;
}

int exportrun(const vieweroptions& o, interrupts& signals) {
  watchedrun run;
  std::string why;
  if (!run.start(o.runpace(), &why)) return fail(why);
  yieldtowriter();
  if (o.keep) run.keepscreen();
  const auto ended = waitforrun(run, signals);
  if (!ended) return interruptedstatus(signals.pending());
  tell(o, "zoomqt ended with " + describestatus(*ended));
  if (const int s = signals.pending()) return interruptedstatus(s);  // a closed pipe, say
  if (o.keep) tell(o, "screen file " + run.screenpath() + " kept");
  if (o.framesexported()) {
    screenreader reader;
    if (!reader.open(run.screenpath(), &why)) return fail(runscreen(run.screenpath(), why));
    if (const int status = saveframes(reader, o); status != 0) return status;
  }
  if (o.png) {
    if (const int status = savepng(run.screenpath(), o, runscreen); status != 0) return status;
  }
  return exitcodeof(*ended);
}

}  // namespace

int exportwithoutwindow(const vieweroptions& o, interrupts& signals) {
  return o.screen ? exportscreenfile(o, signals) : exportrun(o, signals);
}

}  // namespace zoomqt
