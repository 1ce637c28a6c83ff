// The zoom as a video through FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libavutil): .mp4 as H.264 in yuv420p, which every player
// plays, or .mkv as lossless FFV1 holding the pictures' RGB colours
// exactly. A build without those libraries has no video: videoavailable()
// is false and encodevideo throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/picture.h"

namespace zoomqt {

enum class videoformat { h264mp4, ffv1mkv };

// The pace of the GIF's frames (a tenth of a second each).
inline constexpr int VIDEOFRAMESPERSECOND = 10;

bool videoavailable();

// By the name's ending (.mp4 or .mkv, in any case); standard output ("-")
// gets .mp4's.
std::optional<videoformat> videoformatfor(const std::string& name);

// The video file's bytes: one picture per frame at framespersecond, each
// scale times as wide and high (nearest neighbour); the pictures are all of
// one size, even in width and height once scaled (as yuv420p needs).
// Throws outputerror.
std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, int scale, videoformat format,
                                      int framespersecond);

}  // namespace zoomqt
