// zoomqt-view's command line: what it asks for, read through CLI11, with
// the combinations that conflict or would have no effect refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/exportoptions.h"

namespace zoomqt {

// The pace of a run watched in the window when none is given, in seconds.
inline constexpr double DEFAULTPACE = 30;

struct vieweroptions {
  std::optional<std::string> screen;  // watch or export this file, not a run of our own
  std::optional<std::string> png;     // the final (or current) screen as a PNG, no window
  std::optional<std::string> frames;  // the 44 frame-end screens as PNGs in this directory, no window
  std::optional<std::string> gif;     // the frame-end screens as one GIF, no window
  exportsettings exports;             // --scale, --range and --video
  std::optional<double> pace;         // seconds for the run the viewer starts
  bool keep = false;                  // keep the run's screen file

  bool windowless() const { return png || framesexported(); }
  // Whether the frame-end screens are exported, as PNGs, a GIF or a video.
  bool framesexported() const { return frames || gif || !exports.video.empty(); }
  // Whether an export goes to standard output ("-").
  bool writesstandardoutput() const { return png == "-" || gif == "-" || exports.video == "-"; }
  // The pace the viewer's own run goes at: the one given, else a watchable
  // one in the window and full speed for exports.
  double runpace() const { return pace.value_or(windowless() ? 0 : DEFAULTPACE); }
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
