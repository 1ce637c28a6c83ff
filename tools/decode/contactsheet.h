// All frames of a run on one picture, in frame order, left to right and top
// to bottom, each under its two-digit frame number (01..44, as the screen's
// label) drawn with the screen's own 8 x 8 font.
//
//   margin | number band | frame 192 x 192 | margin ... SHEETCOLUMNS per row
#pragma once

#include <vector>

#include "common/framenumbers.h"
#include "decoding/decoder.h"
#include "export/picture.h"

namespace zoomqt {

inline constexpr int SHEETCOLUMNS = 8;
inline constexpr int SHEETMARGIN = 8;
inline constexpr int SHEETLABELBAND = 12;  // an 8-pixel-high number and its gap
inline constexpr std::uint8_t SHEETLABELCOLOUR = 255;

inline constexpr int sheetcellx(int k) { return SHEETMARGIN + k % SHEETCOLUMNS * (FRAMESIZE + SHEETMARGIN); }
inline constexpr int sheetcelly(int k) {
  return SHEETMARGIN + k / SHEETCOLUMNS * (SHEETLABELBAND + FRAMESIZE + SHEETMARGIN);
}

// The sheet's size for count frames.
inline constexpr int contactsheetwidth() { return SHEETMARGIN + SHEETCOLUMNS * (FRAMESIZE + SHEETMARGIN); }
inline constexpr int contactsheetheight(int count) {
  return SHEETMARGIN + (count + SHEETCOLUMNS - 1) / SHEETCOLUMNS * (SHEETLABELBAND + FRAMESIZE + SHEETMARGIN);
}

// The sheet: background 0, numbers in colour 255, frames[k]'s pixel (x, y)
// at (sheetcellx(k) + x, sheetcelly(k) + SHEETLABELBAND + y), labelled with
// the frame number firstnumber + k.
indexedpicture contactsheet(const std::vector<framepixels>& frames, int firstnumber = FIRSTFRAMENUMBER);

}  // namespace zoomqt
