// The live window (SDL2): the screen scaled by the largest whole factor that
// fits, or averaged down when even factor 1 does not fit, aspect kept,
// centred on black; refreshed at the display's rate. Over the screen, never
// into it, it can lay the legend's numbered labels and a line of status in
// the screen's bottom left corner, both in the screen's own 8 x 8 font. It
// hands every key to its caller, which decides what the key does; closing
// the window through the window system ends it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screenfile/screenreader.h"
#include "view/viewerstate.h"

namespace zoomqt {

// One refresh's worth of what the window shows.
struct windowview {
  const screensnapshot* screen = nullptr;  // black while none
  std::string title;
  // With live false nothing is expected to change, and the window sleeps
  // until an event or a moment has passed.
  bool live = false;
  bool fullscreen = false;
  bool legend = false;  // the legend's labels over the screen
  std::string corner;   // the status line in the corner; none when empty
};

class screenwindow {
 public:
  // Opens a window sized for the display; nullptr with *why, one line
  // naming the display tried, when there is none to open it on.
  static std::unique_ptr<screenwindow> open(std::string* why);
  virtual ~screenwindow() = default;

  // Shows one refresh and collects the keys pressed, appending them to
  // keys. Answers false once the window system has closed the window.
  virtual bool show(const windowview& view, std::vector<keypress>& keys) = 0;
};

}  // namespace zoomqt
