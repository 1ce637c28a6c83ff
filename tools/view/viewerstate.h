// What the viewer shows and says: the screen it shows (the live one, or a
// finished frame's as it stood at the frame's end), the keys that step and
// pace, and the window's title. No display needed: the window only draws
// what this decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runcounts.h"

namespace zoomqt {

enum class viewerkey { pause, fullspeed, previous, next, first, last };

// What the watched run is doing, as far as the viewer can tell.
enum class runphase {
  waiting,     // no screen file yet (--screen before the writer made it)
  starting,    // the viewer's run is setting its screen up
  drawing,     // a writer draws
  ended,       // the writer finished; status known for the viewer's own run
  writergone,  // the writer stopped without finishing (killed)
  cutshort,    // the screen file was cut short under the viewer
};

struct runview {
  runphase phase = runphase::waiting;
  int finished = 0;                 // frame-end screens there are, 0..44
  std::uint32_t request = 0;        // the request word the writer's pacer reads
  std::optional<int> exitstatus;    // the viewer's own run, once ended
  std::optional<std::string> file;  // named in the title when watching a file
};

class viewerstate {
 public:
  // The frame whose end screen is shown, 0..43; none while the live screen
  // is shown.
  std::optional<int> stepped() const { return frame; }

  // Steps through the finished frames: Left and Right one at a time (Right
  // past the newest back to the live screen while the run draws), Home to
  // the first, End to the newest (the live screen while the run draws).
  void step(viewerkey key, const runview& run);

  // The request word to send for a pacing key, if any: Space pauses or
  // resumes (at full speed once Enter was pressed), Enter asks for full
  // speed. Nothing once the run no longer draws.
  std::optional<std::uint32_t> requestfor(viewerkey key, const runview& run);

  // The frame, counting from 1, the shown screen belongs to.
  int shownnumber(const runview& run) const;

  std::string title(const runview& run) const;

 private:
  std::optional<int> frame;
  bool fullspeed = false;
};

}  // namespace zoomqt
