// Runs of the coder held in memory, for tests, benchmarks and fuzzing seeds:
// the three files it wrote, and the current frame pane and the residual
// histogram at the end of each frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "coding/residual.h"
#include "decoding/decoder.h"
#include "decoding/runcheck.h"

namespace zoomqt {

struct codedrun {
  std::vector<std::uint8_t> stream, keyframe, sizes;
  std::vector<framepixels> frames;  // as the current frame pane held them at each frame's end
  std::vector<residualstate> counts;  // the coder's histogram at each frame's end
  runfiles files() const { return {stream, keyframe, sizes}; }
};

// The coding stage and the frame loop's pane steps over 44 given frames, as
// if the renderer had drawn frame k into the current frame pane: the real
// run's order without rendering and repair.
codedrun codeframes(const std::function<std::uint8_t(int frame, int x, int y)>& rendered);

// The whole zoom through zoomsequence.
codedrun runzoom();

// Per frame, the histogram dots its residual pass drew into the frame areas
// of the current frame pane and the prediction pane, from the coder's
// histogram alone: frame k drew a dot for each count from the one frame
// k - 1 left up to its own, where that count puts it.
std::vector<std::uint32_t> framedotsfromcounts(const codedrun& run);

// The run's three files written into dir, under their names.
void writefiles(const codedrun& run, const std::filesystem::path& dir);

}  // namespace zoomqt
