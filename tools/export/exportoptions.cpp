// The exports' shared options.
#include "export/exportoptions.h"

#include <cstdio>

#include "common/outputpaths.h"
#include "export/videoexport.h"
#include "files/atomicwrite.h"

namespace zoomqt {

namespace {

constexpr const char* FRAMESCALLED = "frame numbers 1..44";

// Answers the reason a name is refused, or nothing when it will do. The build is asked first, so
// without video support every name gets that reason, whatever its ending.
std::optional<std::string> videoname(const std::string& name) {
  if (!videoavailable()) return std::string("this build has no video: it was built without FFmpeg's libraries");
  if (name.empty()) return std::string("an empty name; . is the current directory");
  if (!videoformatfor(name)) return "'" + name + "' ends neither .mp4 nor .mkv";
  return std::nullopt;
}

}  // namespace

// Splits at the first dash. "3-7" gives 3 and 7; "5" has no dash, so substr takes the whole text
// and last copies first. "3-" passes an empty text on as the second number. why must point to a
// string, and is written only on failure.
std::optional<framerange> parseframerange(const std::string& text, std::string* why) {
  const auto dash = text.find('-');
  const std::string_view whole(text);
  const auto first = plainwholenumber(whole.substr(0, dash));
  const auto last = dash == std::string::npos ? first : plainwholenumber(whole.substr(dash + 1));
  if (!first || !last) {
    *why = "'" + text + "' is not a range A-B of " + FRAMESCALLED;
    return std::nullopt;
  }
  // The two outer bounds are enough because the third test orders the pair: "0-5" fails the first
  // test, "40-45" the second and "7-3" the third.
  if (*first < FIRSTFRAMENUMBER || *last > LASTFRAMENUMBER || *first > *last) {
    *why = "'" + text + "' is not a range within " + std::to_string(FIRSTFRAMENUMBER) + "-" +
           std::to_string(LASTFRAMENUMBER) + " with A <= B (" + FRAMESCALLED + ")";
    return std::nullopt;
  }
  return framerange{*first, *last};
}

// The option callbacks keep a reference to settings, so settings must live until the command line
// has been parsed.
void addexportoptions(commandline& line, exportsettings& settings) {
  line.wholenumber("--scale", "N",
                   "every picture, GIF and video N times as wide and high, nearest neighbour, 1 to " +
                       std::to_string(MAXSCALE) + " (a picture stays within " + std::to_string(MAXPICTURESIDE) +
                       " pixels a side)",
                   settings.scale, 1, MAXSCALE);
  line.option(
      "--range", "A-B", "export only frames A to B, both included, numbered 1 to 44 as the screen's label counts",
      [&settings](const std::string& text) -> std::optional<std::string> {
        std::string why;
        // A failed parse leaves range empty, even if an earlier --range had set it.
        settings.range = parseframerange(text, &why);
        if (!settings.range) return why;
        return std::nullopt;
      },
      "1-44");
  line.option(
      "--video", "FILE",
      std::string("write the frames as a video: FILE.mp4 as H.264 for every player (fast start), FILE.mkv as "
                  "lossless FFV1; - is standard output, as MP4 that plays from a pipe") +
          (videoavailable() ? "" : " (not in this build: it has no FFmpeg)"),
      [&settings](const std::string& name) -> std::optional<std::string> {
        // The name is stored only once it has passed, so a refused one never reaches
        // settings.video.
        if (auto why = videoname(name)) return why;
        settings.video = name;
        return std::nullopt;
      });
  line.wholenumber("--fps", "N", "the video's frames a second, 1 to " + std::to_string(MAXFRAMESPERSECOND),
                   settings.framespersecond, 1, MAXFRAMESPERSECOND);
  line.wholenumber("--delay", "CS",
                   "the GIF's frame delay in hundredths of a second, 1 to " + std::to_string(MAXFRAMEDELAY),
                   settings.delay, 1, MAXFRAMEDELAY);
  line.flag("-q,--quiet", settings.quiet, "say nothing of the files written (no \"wrote FILE\" lines)");
  line.needs("--fps", {"--video"});
  line.needs("--delay", {"--gif"});
}

// A side of exactly MAXPICTURESIDE still passes. When the picture is too large, the longer side is
// the one reported, since it is sure to be over the limit; a square counts as too wide. For
// example, 1608 pixels at scale 6 make 9648, above 8192.
std::optional<std::string> checkscaledsize(int scale, int width, int height, const std::string& what) {
  const long wide = static_cast<long>(width) * scale, high = static_cast<long>(height) * scale;
  if (wide <= MAXPICTURESIDE && high <= MAXPICTURESIDE) return std::nullopt;
  const bool bywidth = wide >= high;
  return "--scale " + std::to_string(scale) + " makes " + what + " " + std::to_string(bywidth ? wide : high) +
         " pixels " + (bywidth ? "wide" : "high") + "; at most " + std::to_string(MAXPICTURESIDE);
}

namespace {

// Each side is rounded up to whole blocks after scaling, since a partly filled block still counts.
// A 192 x 192 frame at scale 1 takes 12 x 12 = 144 blocks; a side of 100 pixels takes 7.
long macroblocks(int width, int height, int scale) {
  const auto blocks = [scale](int side) { return (static_cast<long>(side) * scale + 15) / 16; };
  return blocks(width) * blocks(height);
}

}  // namespace

// Only H.264 is limited here; no video, or a name of another format, passes at once.
std::optional<std::string> checkvideosize(const exportsettings& settings, int width, int height) {
  if (settings.video.empty() || videoformatfor(settings.video) != videoformat::h264mp4) return std::nullopt;
  if (macroblocks(width, height, settings.scale) <= MAXH264MACROBLOCKS) return std::nullopt;
  // Steps down from the scale asked for to find one to suggest, stopping at 1. For 1024 x 768
  // frames at scale 7 there are 448 x 336 = 150,528 blocks, too many; scale 6 gives 384 x 288 =
  // 110,592, which fits.
  int largest = settings.scale;
  while (largest > 1 && macroblocks(width, height, largest) > MAXH264MACROBLOCKS) --largest;
  return "--scale " + std::to_string(settings.scale) + " makes the video " + std::to_string(width * settings.scale) +
         " x " + std::to_string(height * settings.scale) + ", more than an H.264 frame may hold (" +
         std::to_string(MAXH264MACROBLOCKS) + " blocks of 16 x 16); write .mkv, or at most --scale " +
         std::to_string(largest);
}

// Calls the overload that takes separate numbers, not itself.
std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>& frames, const exportsettings& settings) {
  return encodegif(frames, settings.scale, settings.delay, LASTFRAMEHOLD);
}

// The format is worked out again from the name, because settings may be filled by other means than
// --video. A name without a known ending throws before any encoding starts.
std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, const exportsettings& settings) {
  const auto format = videoformatfor(settings.video);
  if (!format) throw outputerror(settings.video, "ends neither .mp4 nor .mkv");
  return encodevideo(frames, settings.scale, *format, settings.framespersecond, LASTFRAMEHOLD);
}

std::string shownname(const std::string& path) { return path == STANDARDOUTPUT ? "standard output" : path; }

// Flushed at once, so the line shows as soon as the export is reported, even when the stream is
// buffered.
void saywrote(const exportsettings& settings, const char* tool, const std::string& what, std::FILE* to) {
  if (settings.quiet) return;
  std::fprintf(to, "%s: wrote %s\n", tool, what.c_str());
  std::fflush(to);
}

namespace {

// Gives "1 frame" but "2 frames", for the three descriptions below.
std::string framescount(const framerange& chosen) {
  return std::to_string(chosen.count()) + (chosen.count() == 1 ? " frame" : " frames");
}

}  // namespace

// Only the first and last paths are asked for, so pathof is called at most twice however many
// frames were chosen. A single frame is named alone, without a count.
std::string wrotepictures(const framerange& chosen, const std::function<std::string(int number)>& pathof) {
  if (chosen.count() == 1) return pathof(chosen.first);
  return pathof(chosen.first) + " .. " + pathof(chosen.last) + " (" + framescount(chosen) + ")";
}

std::string wrotefile(const std::string& path, const framerange& chosen) {
  return shownname(path) + " (" + framescount(chosen) + ")";
}

// The rate comes from settings, so settings must be the same ones the video was encoded with.
std::string wrotevideo(const exportsettings& settings, const framerange& chosen) {
  return shownname(settings.video) + " (" + framescount(chosen) + ", " + std::to_string(settings.framespersecond) +
         " a second)";
}

}  // namespace zoomqt
