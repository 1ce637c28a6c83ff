// What the viewer shows and says: the screen it shows (the live one, or a
// finished frame's as it stood at the frame's end), the keys that step,
// pace, replay and go to a frame, full screen and the legend's labels, and
// the window's title. No display needed: the window only draws what this
// decides, and time comes in as an argument.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "runcounts.h"

namespace zoomqt {

// The keys as the window hands them over. What a key does depends on the
// state: Space pauses a run that draws and replays one that has ended,
// Enter goes to the frame whose number was typed, or else runs the rest at
// full speed.
enum class viewerkey { space, enter, previous, next, first, last, digit, fullscreen, escape, quit, legend, screenshot };

struct keypress {
  viewerkey key;
  int digit = 0;  // 0..9, for viewerkey::digit
  bool operator==(const keypress&) const = default;
};

using viewerclock = std::chrono::steady_clock;

// The pace of a run watched in the window when none is given, in seconds,
// and of the replay after a run at full speed.
inline constexpr double DEFAULTPACE = 30;

// How long a full screen shows the frame and state in its corner after a key.
inline constexpr auto CORNERTIME = std::chrono::seconds(2);

// What the command line chose.
struct viewerchoices {
  std::optional<int> start;         // the frame (0..43) to show once it is finished
  double replaypace = DEFAULTPACE;  // seconds for a replay of all 44 frame-end screens
};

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
  explicit viewerstate(viewerchoices choices = {});

  // The frame whose end screen is shown, 0..43; none while the live screen
  // is shown.
  std::optional<int> stepped() const { return frame; }

  // A key pressed at now. Stepping: Left and Right one finished frame at a
  // time (Right past the newest back to the live screen while the run
  // draws), Home to the first, End to the newest (the live screen while the
  // run draws), digits then Enter to that frame. Space and Enter pace a run
  // that draws: answers the request word to send for them (Space pauses or
  // resumes, at full speed once Enter was pressed; Enter asks for full
  // speed). After the run Space replays the frame-end screens, and pauses
  // the replay; stepping pauses it too. F and Escape toggle and leave full
  // screen, L the legend's labels; Escape drops typed digits first, and
  // closes the window only when there is nothing else to leave; Q closes.
  std::optional<std::uint32_t> press(keypress key, const runview& run, viewerclock::time_point now);

  // Time and the run move on: a replay goes to its next screen when its
  // time has come, and the frame --start asked for is shown once finished.
  void follow(const runview& run, viewerclock::time_point now);

  bool closing() const { return quit; }
  // Whether a replay moves on by itself now (not paused).
  bool replaying() const { return playback && !playback->paused; }
  bool fullscreen() const { return full; }
  bool legend() const { return labels; }

  // The frame, counting from 1, the shown screen belongs to.
  int shownnumber(const runview& run) const;

  // The frame and what the run or the replay is doing:
  // "frame 12 of 44, paused".
  std::string status(const runview& run) const;
  // The status first, so that a narrow window keeps it, then the file
  // watched and the program: "frame 7 of 44, drawing (s.bin) - zoomqt-view".
  std::string title(const runview& run) const;
  // The status for a full screen's corner, for a moment after each key;
  // empty otherwise.
  std::string corner(const runview& run, viewerclock::time_point now) const;

 private:
  struct replay {
    bool paused = false;
    viewerclock::time_point lastmove;
  };

  void step(viewerkey key, const runview& run);
  void gototyped(const runview& run);
  void startorpausereplay(const runview& run, viewerclock::time_point now);
  // A key that chooses the frame shown: a pending --start frame is dropped,
  // a replay paused.
  void chosen();

  viewerchoices choices;
  std::optional<int> frame;
  std::optional<int> pendingstart;
  bool fullspeed = false;
  std::string typed;  // digits typed before Enter
  std::optional<replay> playback;
  bool full = false, labels = false, quit = false;
  std::optional<viewerclock::time_point> lastkey;
};

}  // namespace zoomqt
