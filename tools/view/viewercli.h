// zoomqt-view's command line: what it asks for, read by the tools' own
// command line (common/commandline.h), with the combinations that conflict
// or would have no effect refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/exportoptions.h"
#include "view/viewerstate.h"

namespace zoomqt {

struct vieweroptions {
  std::optional<std::string> directory;  // -C: work there, as if started there
  std::optional<std::string> screen;  // watch or export this file, not a run of our own
  std::optional<std::string> png;     // the final (or current) screen as a PNG, no window
  std::optional<std::string> frames;  // the 44 frame-end screens as PNGs in this directory, no window
  std::optional<std::string> gif;     // the frame-end screens as one GIF, no window
  exportsettings exports;             // --scale, --range, --video, --fps, --delay and -q
  std::optional<double> pace;         // seconds for the run the viewer starts
  std::optional<int> start;           // the frame (1..44) the window opens at once it is finished
  bool keep = false;                  // keep the run's screen file

  bool windowless() const { return png || framesexported(); }
  // Whether the frame-end screens are exported, as PNGs, a GIF or a video.
  bool framesexported() const { return frames || gif || !exports.video.empty(); }
  // Whether an export goes to standard output ("-").
  bool writesstandardoutput() const { return png == "-" || gif == "-" || exports.video == "-"; }
  // The pace the viewer's own run goes at: the one given, else a watchable
  // one in the window and full speed for exports.
  double runpace() const { return pace.value_or(windowless() ? 0 : DEFAULTPACE); }
  // What the window does with --start and the replay: a replay goes at the
  // pace of the viewer's own run, or at the default pace after a run at full
  // speed or of a file of someone else's.
  viewerchoices choices() const {
    viewerchoices c;
    if (start) c.start = *start - 1;
    if (!screen && runpace() > 0) c.replaypace = runpace();
    return c;
  }
};

struct viewercommand {
  std::optional<vieweroptions> options;  // none: end at once with status
  int status = 0;
  std::string out;  // for standard output (help, version)
  std::string err;  // for standard error: one line
};

// Reads the arguments after the program's name.
viewercommand parseviewercommand(const std::vector<std::string>& args);

}  // namespace zoomqt
