// What a watching program may ask of a paced run, and the one question a
// pacer asks at each pacing point. Watchers write their request where the
// run can read it (the shared screen's request word); a run nobody watches
// is simply never asked to do anything but go on.
#pragma once

#include <cstdint>

namespace zoomqt {

// Go on at the pace, hold at the next pacing point, or run the rest at full
// speed. The values are those of the shared screen's request word.
enum pacerequest : std::uint32_t { PACERUN = 0, PACEPAUSE = 1, PACEFULLSPEED = 2 };

class pacerequests {
 public:
  virtual ~pacerequests() = default;
  // Asked at each pacing point, after the point was told, and again while
  // the pacer waits there: what the watchers request now.
  virtual std::uint32_t request() = 0;
};

}  // namespace zoomqt
