// The options every tool's exports share, with the same words, limits and
// checks in every tool:
//
//   --scale N      every picture, GIF and video N times as wide and high
//                  (1 to MAXSCALE; a picture stays within MAXPICTURESIDE)
//   --range A-B    the frames numbered A to B (tools/common/framenumbers.h)
//   --video FILE   FILE.mp4 (H.264, fast start) or FILE.mkv (lossless FFV1);
//                  "-" is standard output, as fragmented MP4
//   --fps N        the video's frames a second (default 10)
//   --delay CS     the GIF's frame delay in hundredths of a second (default 10)
//   -q, --quiet    no "wrote FILE" line on standard error
//
// The last frame of a GIF or video is held for LASTFRAMEHOLD hundredths of a
// second, so that a loop reads as a loop and a player shows the end.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "common/commandline.h"
#include "common/framenumbers.h"
#include "export/gifexport.h"
#include "export/videoexport.h"

namespace zoomqt {

inline constexpr int MAXSCALE = 8;
inline constexpr int MAXPICTURESIDE = 8192;
inline constexpr int DEFAULTFRAMESPERSECOND = VIDEOFRAMESPERSECOND;
inline constexpr int MAXFRAMESPERSECOND = 60;
inline constexpr int DEFAULTFRAMEDELAY = GIFFRAMEDELAY;  // hundredths of a second
inline constexpr int MAXFRAMEDELAY = 65535;              // the most a GIF can say
inline constexpr int LASTFRAMEHOLD = GIFLASTFRAMEDELAY;  // hundredths of a second

// Frames first to last, both included, by their numbers.
struct framerange {
  int first = 0, last = 0;
  bool operator==(const framerange&) const = default;
  bool holds(int number) const { return first <= number && number <= last; }
  int count() const { return last - first + 1; }
};

// "A-B" with 1 <= A <= B <= 44, or a single "A" for A-A; anything else
// answers nothing with the reason in *why.
std::optional<framerange> parseframerange(const std::string& text, std::string* why);

// How a CLI11 command line numbers its frames (zoomqt-view's, until it
// reads its options through commandline), and its largest scale.
struct framenumbering {
  int lowest = FIRSTFRAMENUMBER, highest = LASTFRAMENUMBER;
  std::string called;
  int maxscale = 1;
};

struct exportsettings {
  int scale = 1;
  std::optional<framerange> range;
  std::string video;  // the video file to write, if any
  int framespersecond = DEFAULTFRAMESPERSECOND;
  int delay = DEFAULTFRAMEDELAY;
  bool quiet = false;
  // The range asked for, else every frame.
  framerange frames() const { return range.value_or(framerange{FIRSTFRAMENUMBER, LASTFRAMENUMBER}); }
  // For a CLI11 command line (below): the numbering's whole span.
  framerange frames(const framenumbering& numbering) const;
};

// Adds --scale, --range, --video, --fps, --delay and -q to a tool's command
// line, filling settings; --fps needs --video and --delay needs --gif (the
// tool's GIF option, which every tool calls so).
void addexportoptions(commandline& line, exportsettings& settings);

// Nothing when the picture of width x height at the settings' scale stays
// within MAXPICTURESIDE, else the reason: "--scale 6 makes the contact sheet
// 9648 pixels wide; at most 8192".
std::optional<std::string> checkscaledsize(int scale, int width, int height, const std::string& what);

// The GIF and the video of frames as the settings shape them: the scale, the
// GIF's delay or the video's frames a second (its format by the name), the
// last frame held for LASTFRAMEHOLD.
std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>& frames, const exportsettings& settings);
std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, const exportsettings& settings);

// "TOOL: wrote WHAT" on standard error (or to), one line per export, unless quiet.
void saywrote(const exportsettings& settings, const char* tool, const std::string& what, std::FILE* to = stderr);

// The export's name as "wrote" says it: standard output for "-".
std::string shownname(const std::string& path);

inline framerange exportsettings::frames(const framenumbering& numbering) const {
  return range.value_or(framerange{numbering.lowest, numbering.highest});
}

// The older form of the options through CLI11, for zoomqt-view until it
// reads its command line through commandline: --scale, --range and --video
// only, in CLI11's words.
std::optional<framerange> parseframerange(const std::string& text, const framenumbering& numbering,
                                          std::string* why);
struct exportoptions {
  CLI::Option* scale = nullptr;
  CLI::Option* range = nullptr;
  CLI::Option* video = nullptr;
};
exportoptions addexportoptions(CLI::App& app, exportsettings& settings, const framenumbering& numbering);

}  // namespace zoomqt
