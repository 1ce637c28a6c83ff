// The exports' shared options.
#include "export/exportoptions.h"

#include <cstdio>

#include "common/outputpaths.h"
#include "export/videoexport.h"
#include "files/atomicwrite.h"

namespace zoomqt {

namespace {

std::optional<framerange> rangewithin(const std::string& text, int lowest, int highest, const std::string& called,
                                      std::string* why) {
  const auto dash = text.find('-');
  const std::string_view whole(text);
  const auto first = plainwholenumber(whole.substr(0, dash));
  const auto last = dash == std::string::npos ? first : plainwholenumber(whole.substr(dash + 1));
  const std::string bounds = std::to_string(lowest) + "-" + std::to_string(highest);
  if (!first || !last) {
    *why = "'" + text + "' is not a range A-B of " + called;
    return std::nullopt;
  }
  if (*first < lowest || *last > highest || *first > *last) {
    *why = "'" + text + "' is not a range within " + bounds + " with A <= B (" + called + ")";
    return std::nullopt;
  }
  return framerange{*first, *last};
}

constexpr const char* FRAMESCALLED = "frame numbers 1..44";

std::optional<std::string> videoname(const std::string& name) {
  if (!videoavailable()) return std::string("this build has no video: it was built without FFmpeg's libraries");
  if (name.empty()) return std::string("an empty name; . is the current directory");
  if (!videoformatfor(name)) return "'" + name + "' ends neither .mp4 nor .mkv";
  return std::nullopt;
}

}  // namespace

std::optional<framerange> parseframerange(const std::string& text, std::string* why) {
  return rangewithin(text, FIRSTFRAMENUMBER, LASTFRAMENUMBER, FRAMESCALLED, why);
}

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

std::optional<std::string> checkscaledsize(int scale, int width, int height, const std::string& what) {
  const long wide = static_cast<long>(width) * scale, high = static_cast<long>(height) * scale;
  if (wide <= MAXPICTURESIDE && high <= MAXPICTURESIDE) return std::nullopt;
  const bool bywidth = wide >= high;
  return "--scale " + std::to_string(scale) + " makes " + what + " " + std::to_string(bywidth ? wide : high) +
         " pixels " + (bywidth ? "wide" : "high") + "; at most " + std::to_string(MAXPICTURESIDE);
}

std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>& frames, const exportsettings& settings) {
  return encodegif(frames, settings.scale, settings.delay, LASTFRAMEHOLD);
}

std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, const exportsettings& settings) {
  const auto format = videoformatfor(settings.video);
  if (!format) throw outputerror(settings.video, "ends neither .mp4 nor .mkv");
  return encodevideo(frames, settings.scale, *format, settings.framespersecond, LASTFRAMEHOLD);
}

std::string shownname(const std::string& path) { return path == STANDARDOUTPUT ? "standard output" : path; }

void saywrote(const exportsettings& settings, const char* tool, const std::string& what, std::FILE* to) {
  if (settings.quiet) return;
  std::fprintf(to, "%s: wrote %s\n", tool, what.c_str());
  std::fflush(to);
}

std::optional<framerange> parseframerange(const std::string& text, const framenumbering& numbering,
                                          std::string* why) {
  return rangewithin(text, numbering.lowest, numbering.highest, numbering.called, why);
}

exportoptions addexportoptions(CLI::App& app, exportsettings& settings, const framenumbering& numbering) {
  exportoptions added;
  added.scale = app.add_option("--scale", settings.scale,
                               "every picture, GIF and video N times as wide and high, nearest neighbour (1 to " +
                                   std::to_string(numbering.maxscale) + ", default 1)")
                    ->type_name("N")
                    ->check(CLI::Range(1, numbering.maxscale));
  added.range = app.add_option_function<std::string>(
                       "--range",
                       [&settings, numbering](const std::string& text) {
                         std::string why;
                         settings.range = parseframerange(text, numbering, &why);
                         if (!settings.range) throw CLI::ValidationError("--range", why);
                       },
                       "export only frames A to B, both included, of " + numbering.called + " (default all)")
                    ->type_name("A-B");
  added.video =
      app.add_option("--video", settings.video,
                     std::string("write the frames as a video: FILE.mp4 as H.264 for every player, FILE.mkv as "
                                 "lossless FFV1") +
                         (videoavailable() ? "" : " (not in this build: it has no FFmpeg)"))
          ->type_name("FILE")
          ->check(CLI::Validator(
              [](const std::string& name) -> std::string { return videoname(name).value_or(""); }, ""));
  return added;
}

}  // namespace zoomqt
