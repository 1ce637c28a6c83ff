// --scale, --range and --video for every tool.
#include "export/exportoptions.h"

#include <charconv>

#include "export/videoexport.h"
#include "files/atomicwrite.h"

namespace zoomqt {

namespace {

// A whole number written in plain digits, nothing before or after.
std::optional<int> wholenumber(std::string_view text) {
  int value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<framerange> parseframerange(const std::string& text, const framenumbering& numbering,
                                          std::string* why) {
  const auto dash = text.find('-');
  const std::string_view whole(text);
  const auto first = wholenumber(whole.substr(0, dash));
  const auto last = dash == std::string::npos ? first : wholenumber(whole.substr(dash + 1));
  const std::string bounds = std::to_string(numbering.lowest) + "-" + std::to_string(numbering.highest);
  if (!first || !last) {
    *why = "'" + text + "' is not a range A-B of " + numbering.called;
    return std::nullopt;
  }
  if (*first < numbering.lowest || *last > numbering.highest || *first > *last) {
    *why = "'" + text + "' is not a range within " + bounds + " with A <= B (" + numbering.called + ")";
    return std::nullopt;
  }
  return framerange{*first, *last};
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
              [](const std::string& name) -> std::string {
                if (!videoavailable())
                  return "this build has no video: it was built without FFmpeg's libraries";
                if (name.empty()) return "an empty name; . is the current directory";
                if (!videoformatfor(name)) return "'" + name + "' ends neither .mp4 nor .mkv";
                return {};
              },
              ""));
  return added;
}

}  // namespace zoomqt
