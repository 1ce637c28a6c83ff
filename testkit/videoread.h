// Videos read back with FFmpeg's own command-line tools, independent of
// the libraries' use in the exports: ffprobe's view of the first stream and
// ffmpeg's decoding of every frame to RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt::testkit {

// Whether ffprobe and ffmpeg (Debian's ffmpeg) are there to read videos.
inline bool videotools() {
  programsetup quiet;
  quiet.output = "/dev/null";
  return runprogram("ffprobe", {"-version"}, ".", quiet) == 0 && runprogram("ffmpeg", {"-version"}, ".", quiet) == 0;
}

// codec_name, width, height, pix_fmt, r_frame_rate and nb_read_frames (the
// frames counted by decoding them) of the video's first stream, and the
// whole file's duration in seconds; "problem" if ffprobe failed.
inline std::map<std::string, std::string> probevideo(const std::filesystem::path& video) {
  programsetup report;
  report.output = video.string() + ".probe";
  const int status = runprogram("ffprobe",
                                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                 "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames:format=duration", "-of",
                                 "default=noprint_wrappers=1", video.string()},
                                ".", report);
  std::map<std::string, std::string> fields;
  std::istringstream lines(readtext(report.output));
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  if (status != 0) fields["problem"] = readtext(report.output);
  return fields;
}

// Every frame as stored, one after the other, 3 bytes (R, G, B) a pixel;
// empty if ffmpeg failed (its messages are beside the video, in .rgb.log).
inline std::vector<unsigned char> videorgb(const std::filesystem::path& video) {
  const std::filesystem::path raw = video.string() + ".rgb";
  programsetup log;
  log.output = raw.string() + ".log";
  if (runprogram("ffmpeg",
                 {"-v", "error", "-y", "-i", video.string(), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                  "rgb24", raw.string()},
                 ".", log) != 0)
    return {};
  return readfile(raw);
}

}  // namespace zoomqt::testkit
