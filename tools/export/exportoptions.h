// The options every tool's exports share: --scale, --range and --video,
// read through CLI11 with the same words and checks in every tool.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace zoomqt {

// Frames first to last, both included, as the tool numbers them.
struct framerange {
  int first = 0, last = 0;
  bool operator==(const framerange&) const = default;
  bool holds(int number) const { return first <= number && number <= last; }
};

// How a tool numbers its frames: from lowest to highest, and what the
// numbers are called in its help ("frame indices 0..43"); and the largest
// scale that still makes a picture of a sane size.
struct framenumbering {
  int lowest = 0, highest = 0;
  std::string called;
  int maxscale = 1;
};

// "A-B" with lowest <= A <= B <= highest, or a single "A" for A-A; anything
// else answers nothing with the reason in *why.
std::optional<framerange> parseframerange(const std::string& text, const framenumbering& numbering,
                                          std::string* why);

struct exportsettings {
  int scale = 1;
  std::optional<framerange> range;
  std::string video;  // the video file to write, if any
  // The range asked for, else every frame.
  framerange frames(const framenumbering& numbering) const {
    return range.value_or(framerange{numbering.lowest, numbering.highest});
  }
};

struct exportoptions {
  CLI::Option* scale = nullptr;
  CLI::Option* range = nullptr;
  CLI::Option* video = nullptr;
};

// Adds --scale N, --range A-B and --video FILE to app, filling settings.
// --video takes a name ending .mp4 or .mkv ("-" is standard output, as
// .mp4); in a build without FFmpeg's libraries it is refused as such.
exportoptions addexportoptions(CLI::App& app, exportsettings& settings, const framenumbering& numbering);

}  // namespace zoomqt
