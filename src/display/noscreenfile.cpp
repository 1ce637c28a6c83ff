// The shared screen on Windows builds: not there. The screen file is a
// memory-mapped file under an flock, which these builds do not have; a run
// asked for one stops in set-up with this reason rather than drawing
// unwatched while the caller waits for a screen that never comes.
#include "display/sharedscreen.h"

namespace zoomqt {

std::unique_ptr<screenstore> makesharedscreen(const std::string& /*path*/, std::string* why) {
  *why = "this Windows build has no shared screen; unset ZOOMQT_SCREEN to run without one";
  return nullptr;
}

}  // namespace zoomqt
