// Rebuilds the 44 frames of a run from its three files, each as the coder's
// current frame pane held it at the end of its frame, the state from which
// the next prediction was made.
//
// The decoder replays the coder's screen on a private one: frame 0 from the
// key frame; every later frame as the prediction (twofold enlargement of the
// previous frame's centre) plus the residuals read back into the residual
// pane, through restorepane, which draws the histogram dots where the coder's
// residual pass drew them. A dot landing in a frame area changes what that
// pass reads later, and one landing on a pixel already passed stays in the
// frame and so in the next prediction; adding residuals to plain
// enlargements would miss both.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "decoding/runcheck.h"
#include "display/pane.h"

namespace zoomqt {

struct decodedrun {
  std::optional<runproblem> problem;  // set: nothing else is
  std::vector<framefigures> figures;  // FRAMECOUNT
  std::vector<framepixels> frames;    // FRAMECOUNT
  // Per frame, the histogram dots its residual pass drew into the frame
  // areas of the current frame pane and the prediction pane.
  std::vector<std::uint32_t> framedots;
};

// Checks the files (decoding/runcheck.h) and, when they are sound, rebuilds the frames.
decodedrun decoderun(const runfiles& files);

}  // namespace zoomqt
