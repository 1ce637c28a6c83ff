// The one frame numbering as the tests of every tool hold it: the screen's
// label while the frame is worked on, and each tool's names and numbers for
// that frame. A row is one frame; every tool must agree on it.
#pragma once

#include <string>
#include <vector>

#include "runcounts.h"

namespace zoomqt::testkit {

struct numberedframe {
  int index;             // as the files and the library count: 0..43
  int number;            // as users see it: 1..44
  const char* label;     // the screen's label during the frame
  const char* decodepng; // zoomqt-decode --png's file
  const char* viewpng;   // zoomqt-view --frames' file
};

// The first frame (the key frame), the carry of the label, the first coded
// frame and the last.
inline const std::vector<numberedframe> NUMBEREDFRAMES{
    {0, 1, "01", "frame-01.png", "screen-01.png"},
    {1, 2, "02", "frame-02.png", "screen-02.png"},
    {8, 9, "09", "frame-09.png", "screen-09.png"},
    {9, 10, "10", "frame-10.png", "screen-10.png"},
    {22, 23, "23", "frame-23.png", "screen-23.png"},
    {FRAMECOUNT - 1, FRAMECOUNT, "44", "frame-44.png", "screen-44.png"},
};

}  // namespace zoomqt::testkit
