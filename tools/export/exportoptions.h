// The options every tool's exports share, with the same words, limits and
// checks in every tool:
//
//   --scale N      every picture, GIF and video N times as wide and high
//                  (1 to MAXSCALE; a picture stays within MAXPICTURESIDE)
//   --range A-B    the frames numbered A to B (tools/common/framenumbers.h)
//   --video FILE   FILE.mp4 (H.264, fast start) or FILE.mkv (lossless FFV1);
//                  "-" is standard output, as MP4 with its index first,
//                  which plays from a pipe; H.264 within its largest frame
//   --fps N        the video's frames a second (default 10)
//   --delay CS     the GIF's frame delay in hundredths of a second (default 10)
//   -q, --quiet    no "wrote FILE" line on standard error (saywrote)
//
// The last frame of a GIF or video is held for LASTFRAMEHOLD hundredths of a
// second, so that a loop reads as a loop and a player shows the end.
#pragma once

#include <cstdio>
#include <functional>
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

struct exportsettings {
  int scale = 1;
  std::optional<framerange> range;
  std::string video;  // the video file to write, if any
  int framespersecond = DEFAULTFRAMESPERSECOND;
  int delay = DEFAULTFRAMEDELAY;
  bool quiet = false;
  // The range asked for, else every frame.
  framerange frames() const { return range.value_or(framerange{FIRSTFRAMENUMBER, LASTFRAMENUMBER}); }
};

// Adds --scale, --range, --video, --fps, --delay and -q to a tool's command
// line, filling settings; --fps needs --video and --delay needs --gif (the
// tool's GIF option, which every tool calls so).
void addexportoptions(commandline& line, exportsettings& settings);

// Nothing when the picture of width x height at the settings' scale stays
// within MAXPICTURESIDE, else the reason: "--scale 6 makes the contact sheet
// 9648 pixels wide; at most 8192".
std::optional<std::string> checkscaledsize(int scale, int width, int height, const std::string& what);

// H.264's largest frame, in macroblocks of 16 x 16 pixels (its level 6.2):
// the most a player of an .mp4 is ever asked to decode.
inline constexpr long MAXH264MACROBLOCKS = 139264;

// Nothing when the settings' video (if any) of frames width x height at the
// settings' scale can be written in its format, else the reason: "--scale 7
// makes the video 7168 x 5376, more than an H.264 frame may hold (139264
// blocks of 16 x 16); write .mkv, or at most --scale 6". FFV1 has no such
// limit.
std::optional<std::string> checkvideosize(const exportsettings& settings, int width, int height);

// The GIF and the video of frames as the settings shape them: the scale, the
// GIF's delay or the video's frames a second (its format by the name), the
// last frame held for LASTFRAMEHOLD.
std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>& frames, const exportsettings& settings);
std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, const exportsettings& settings);

// "TOOL: wrote WHAT" on standard error (or to), one line per export, unless quiet.
void saywrote(const exportsettings& settings, const char* tool, const std::string& what, std::FILE* to = stderr);

// The export's name as "wrote" says it: standard output for "-".
std::string shownname(const std::string& path);

// What "wrote" says of each kind of export of the frames chosen, in every tool:
//   pictures, one a frame   "out/frame-01.png .. out/frame-44.png (44 frames)", "out/frame-07.png"
//   one file of them        "zoom.gif (44 frames)", "standard output (2 frames)"
//   a video                 "zoom.mp4 (44 frames, 10 a second)"
// pathof names frame number n's picture.
std::string wrotepictures(const framerange& chosen, const std::function<std::string(int number)>& pathof);
std::string wrotefile(const std::string& path, const framerange& chosen);
std::string wrotevideo(const exportsettings& settings, const framerange& chosen);

}  // namespace zoomqt
