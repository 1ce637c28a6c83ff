// The live window (SDL2): the screen scaled by the largest whole factor that
// fits, or averaged down when even factor 1 does not fit, aspect kept,
// centred on black; refreshed at the display's rate. Esc, Q or closing the
// window ends it; S saves what it shows as a screenshot PNG; F toggles full
// screen; the keys that step and pace are handed to the caller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screenfile/screenreader.h"
#include "view/viewerstate.h"

namespace zoomqt {

class screenwindow {
 public:
  // Opens a window sized for the display; nullptr with *why when there is
  // no display to open it on.
  static std::unique_ptr<screenwindow> open(std::string* why);
  virtual ~screenwindow() = default;

  // Shows one refresh of the screen (black while screen is null) under the
  // given title and handles the user's keys. With live false nothing is
  // expected to change and the window sleeps until an event or a moment has
  // passed. Appends the stepping and pacing keys pressed to keys. Answers
  // false once the user has asked to close the window.
  virtual bool show(const screensnapshot* screen, const std::string& title, bool live,
                    std::vector<viewerkey>& keys) = 0;
};

}  // namespace zoomqt
