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
// How long the last frame stays, in hundredths of a second, as the GIF's.
inline constexpr int VIDEOLASTFRAMEHOLD = 100;

bool videoavailable();

// By the name's ending (.mp4 or .mkv, in any case); standard output ("-")
// gets .mp4's.
std::optional<videoformat> videoformatfor(const std::string& name);

// The video file's bytes: one picture per frame at framespersecond, each
// scale times as wide and high (nearest neighbour), the last one held for
// lasthold hundredths of a second; the pictures are all of one size, even in
// width and height once scaled (as yuv420p needs). An MP4 starts fast: its
// index (moov) comes before the pictures (mdat), so that a player, or a
// reader on a pipe, can start at once. Throws outputerror.
std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, int scale, videoformat format,
                                      int framespersecond, int lasthold = VIDEOLASTFRAMEHOLD);

// An MP4 with its moov box moved before its mdat box, every chunk offset
// moved with it (what FFmpeg's faststart does by reading its file back).
// Anything else comes back as it was. Throws outputerror for an MP4 whose
// boxes do not add up.
std::vector<std::uint8_t> movemoovfirst(std::vector<std::uint8_t> mp4);

}  // namespace zoomqt
