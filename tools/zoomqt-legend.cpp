// zoomqt-legend SCREENFILE OUT.png [--frame N]: the screen as it stood at
// the end of frame N (default 6) with the legend laid over it (view/legend.h:
// a numbered tag on each part and a key that says what each part shows,
// drawn with the screen's own 8 x 8 font into the unused panes), saved by the
// rules of zoomqt-view --png. It makes the labelled picture of the viewer's
// documentation; the viewer's window lays the same legend over its screen.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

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
  if (!reader.open(screenfile, &why) || !reader.framesnapshot(frame - 1, shot)) {
    if (why.empty()) why = "no screen of frame " + std::to_string(frame) + (reader.failed() ? ": " + reader.failure() : "");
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
  CLI::App app("zoomqt-legend: a frame-end screen of a screen file with its parts numbered and a key", TOOL);
  std::string screenfile, out;
  int frame = 6;
  bool version = false;
  app.add_option("SCREENFILE", screenfile, "a screen file of a finished run (zoomqt-view --keep)")->required();
  app.add_option("OUT", out, "the PNG to write")->required();
  app.add_option("--frame", frame, "the frame whose end screen is shown, 1 to 44")->check(CLI::Range(1, FRAMECOUNT));
  app.add_flag("--version", version, "print the version and end");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return finishstandardoutput(TOOL, 0, 1);
  } catch (const CLI::ParseError& e) {
    if (version) {
      std::printf("%s %s\n", TOOL, zoomqtversion());
      return finishstandardoutput(TOOL, 0, 1);
    }
    std::fprintf(stderr, "%s: %s (see --help)\n", TOOL, e.what());
    return 2;
  }
  return finishstandardoutput(TOOL, drawlegend(screenfile, out, frame), 1);
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::legendmain(argc, argv); }
