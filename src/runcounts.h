// The run's fixed counts: how many frames the zoom has, how large each is,
// the blocks a coded frame is split into, how many frames are coded, and how
// many bytes the key frame takes. Loops, files and screens are sized by
// these names, never by the numbers. They sit at the library's root, beside
// the modules, because every module, tool, test and benchmark uses them.
#pragma once

#include <cstddef>

namespace zoomqt {

inline constexpr int FRAMECOUNT = 44;  // frames 0..43 of the zoom
inline constexpr int FRAMESIZE = 192;  // a frame is FRAMESIZE x FRAMESIZE pixels
inline constexpr int FRAMEPIXELS = FRAMESIZE * FRAMESIZE;

// A coded frame is BLOCKSPERFRAME square blocks of BLOCKSIZE pixels, coded
// row by row, BLOCKSPERROW to a row.
inline constexpr int BLOCKSIZE = 32;
inline constexpr int BLOCKSPERROW = FRAMESIZE / BLOCKSIZE;
inline constexpr int BLOCKSPERFRAME = BLOCKSPERROW * BLOCKSPERROW;
static_assert(BLOCKSPERROW * BLOCKSIZE == FRAMESIZE);

// Frame 0 goes whole into the key-frame file, one byte per pixel; frames
// 1..FRAMECOUNT - 1 are coded into the stream file.
inline constexpr int CODEDFRAMES = FRAMECOUNT - 1;
inline constexpr std::size_t KEYFRAMEBYTES = FRAMEPIXELS;

}  // namespace zoomqt
