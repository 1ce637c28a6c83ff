// The one frame numbering every tool shows: frames 01 to 44, as the screen's
// own label counts them while each frame is worked on. Wherever a user sees
// a frame (file names, --range, --frame, --stats, --json, the contact sheet,
// a window's title, every message) it is by this number; the index 0..43
// that the files and the library count by stays inside the code, and only
// the file formats' documentation gives it beside the number.
//
//   frame number   01  02  ...  44     shown, "frame-01.png", --range 1-44
//   frame index     0   1  ...  43     frames[k], the key frame is index 0
#pragma once

#include <cstdio>
#include <string>

#include "runcounts.h"

namespace zoomqt {

inline constexpr int FIRSTFRAMENUMBER = 1;
inline constexpr int LASTFRAMENUMBER = FRAMECOUNT;

inline constexpr int framenumberof(int index) { return index + 1; }
inline constexpr int frameindexof(int number) { return number - 1; }

// The number as the screen's label shows it: two digits, "01" to "44".
inline std::string framenumbertext(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

}  // namespace zoomqt
