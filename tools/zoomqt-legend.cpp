// zoomqt-legend SCREENFILE OUT.png [--frame N]: the screen as it stood at
// the end of frame N (default 6) with the legend laid over it (view/legend.h:
// a numbered tag on each part and a key that says what each part shows,
// drawn with the screen's own 8 x 8 font into the unused panes), saved by the
// rules of zoomqt-view --png. It makes the labelled picture of the viewer's
// documentation; the viewer's window lays the same legend over its screen.
#include <cstdio>
#include <string>

#include "common/commandline.h"
#include "common/framenumbers.h"
#include "common/outputpaths.h"
#include "common/toolexit.h"
#include "screenfile/screenreader.h"
#include "view/legend.h"
#include "view/screenpng.h"

namespace zoomqt {
namespace {

constexpr const char* TOOL = "zoomqt-legend";

int drawlegend(const std::string& screenfile, const std::string& out, int frame) {
  screenreader reader;
  screensnapshot shot;
  std::string why;
  if (!reader.open(screenfile, &why) || !reader.framesnapshot(frameindexof(frame), shot)) {
    if (why.empty()) why = "no screen of frame " + framenumbertext(frame) + (reader.failed() ? ": " + reader.failure() : "");
    std::fprintf(stderr, "%s: %s: %s\n", TOOL, screenfile.c_str(), why.c_str());
    return 1;
  }
  layover(legendlayer(), shot.palette, shot.pixels);
  if (!writescreenpng(shot, out, &why)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", TOOL, out.c_str(), why.c_str());
    return 1;
  }
  return 0;
}

int legendmain(int argc, char** argv) {
  commandline line(TOOL, "SCREENFILE OUT",
                   "Saves a frame-end screen of a screen file with a numbered tag on each part of the screen and a "
                   "key that says what each part shows, drawn with the screen's own font into the unused panes, by "
                   "the rules of zoomqt-view --png. It makes the labelled picture of the viewer's documentation "
                   "(docs/legend.png).");
  line.footer("Exit status: 0 the picture written, 1 the screen file could not be read or OUT written, 2 usage "
              "error.");
  std::string screenfile, out;
  int frame = 6;
  line.positionalname("SCREENFILE", "a screen file of a finished run (zoomqt-view --keep)", screenfile, true);
  line.positionalname("OUT", "the PNG to write", out, true);
  line.wholenumber("--frame", "N", "the frame whose end screen is shown, 1 to 44, as the screen's label counts",
                   frame, FIRSTFRAMENUMBER, LASTFRAMENUMBER);
  if (auto done = line.parse(argc, argv, stdout, stderr, 2)) return finishstandardoutput(TOOL, *done, 1);
  if (auto why = outputproblem(out, outputkind::file)) {
    std::fprintf(stderr, "%s: %s: %s\n", TOOL, out.c_str(), why->c_str());
    return 1;
  }
  return finishstandardoutput(TOOL, drawlegend(screenfile, out, frame), 1);
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::legendmain(argc, argv); }
