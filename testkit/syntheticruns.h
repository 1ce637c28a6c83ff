// Made-up runs of the coder, quick to code, each with a purpose:
//
//   flatrun      every frame black: each coded frame is 36 bytes of 00
//   sparserun    black frames with scattered specks of any value: a few
//                kilobytes of stream using every leaf code
//   shiftingrun  each frame 100 above the one before, with noise: nearly
//                every residual is 100, so its histogram bar sweeps the upper
//                panes every frame, its dots land in the frame areas (and
//                stay in the frames) and its counter wraps; nearly every
//                pixel takes a 13-bit code, so frames pass 65,536 bytes and
//                their size entries wrap
#pragma once

#include <cstdint>

#include "testkit/codedrun.h"

namespace zoomqt {

// A well-mixed 32-bit value of a frame's pixel.
std::uint32_t pixelnoise(int frame, int x, int y);

std::uint8_t flatpixel(int frame, int x, int y);
std::uint8_t sparsepixel(int frame, int x, int y);
std::uint8_t shiftingpixel(int frame, int x, int y);

inline codedrun flatrun() { return codeframes(flatpixel); }
inline codedrun sparserun() { return codeframes(sparsepixel); }
inline codedrun shiftingrun() { return codeframes(shiftingpixel); }

}  // namespace zoomqt
