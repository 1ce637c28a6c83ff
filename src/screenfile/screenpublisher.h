// When a run's screen is published to the programs that watch it, whatever
// carries the copies (the screen file, a page's worker): at progress points
// at most every so often, after each change of the palette, at each frame's
// end (the frame's end screen first, then the live screen), and when a
// pacer asks while the run stands still at a point: at once when it holds
// the run paused there, else once the point has stood longer than the
// interval. The run draws into the publisher's own memory, the only screen
// it ever reads; the copies put out are never read back.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "screenfile/sharedscreen.h"

namespace zoomqt {

class screenpublisher : public sharedscreen, private drawwatcher {
 public:
  using timesource = std::function<std::chrono::steady_clock::time_point()>;

  // interval: the shortest time between two publications at points that
  // need none; now: the time it is measured in.
  screenpublisher(std::chrono::microseconds interval, timesource now);

  std::uint8_t* pixels() override { return pixelmemory.data(); }
  rgb* palette() override { return palettememory.data(); }
  void changed() override { palettechanged = true; }
  drawwatcher* publisher() override { return this; }

  // What the watchers ask (asked), with the live screen put out first when
  // the run stands still at an unpublished point as described above.
  std::uint32_t request() final;

 protected:
  // What the watchers' request word holds now, whatever its value.
  virtual std::uint32_t asked() = 0;
  // Puts out the live screen: pixels() and palette() as they are.
  virtual void putlive() = 0;
  // Puts out frame k's end screen (k counts from 0), before the live one.
  virtual void putframe(int k) = 0;

  // Puts out the live screen now; the next is due an interval later.
  void publishlive();

 private:
  void progress(progresspoint where) override;
  bool due() const { return now() - lastpublished >= interval; }

  std::chrono::microseconds interval;
  timesource now;
  std::vector<std::uint8_t> pixelmemory = std::vector<std::uint8_t>(std::size_t{SCREENWIDTH} * SCREENHEIGHT, 0);
  std::array<rgb, 256> palettememory{};
  int frames = 0;
  bool palettechanged = true;
  bool unpublished = true;
  std::chrono::steady_clock::time_point lastpublished{};
};

}  // namespace zoomqt
