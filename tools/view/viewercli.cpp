// zoomqt-view's options, read by the tools' own command line.
#include "view/viewercli.h"

#include <cstdio>

#include "app/programrun.h"
#include "common/commandline.h"
#include "display/graphics.h"
#include "files/atomicwrite.h"
#include "view/viewersays.h"

namespace zoomqt {

namespace {

// Turns the program's arguments into a viewercommand. Options are bound to the fields of one
// vieweroptions, the check for conflicting combinations is registered as a rule of the command
// line, and the outcome of the parse decides the answer. A status in that outcome means end at
// once, and the command then carries no options; without one, the filled options are handed over.
// The pace and the start frame have handlers of their own, which refuse text that is malformed or
// out of range before anything is stored.
constexpr const char* DESCRIPTION =
    "Watch zoomqt draw its zoom, step through its frames, save its screens. With no options it runs zoomqt in the "
    "current directory (or DIR of -C) at a pace of about 30 s and shows its screen live in a window; the screen "
    "stays until the window is closed, and its frames can be replayed.";

constexpr const char* KEYS =
    "In the window: Space pauses and resumes the run, and after the run replays its 44 frame-end screens (again: "
    "pauses the replay). Enter runs the rest at full speed; digits then Enter go to that frame. Left and Right (or , "
    "and .) step through the finished frames' screens, Home and End go to the first and the newest. F toggles full "
    "screen, Esc leaves it; L lays the legend's numbered labels over the screen; S saves what is shown as "
    "zoomqt-screen-NNN.png here; Esc (out of full screen) or Q closes the window. Palette components 0..63 are "
    "shown as (c * 255 + 31) / 63.\n"
    "\n"
    "Every output is checked before any run starts: a file's directory must exist, and --frames makes DIR itself "
    "only. Each export says \"wrote FILE\" on standard error (-q: nothing).\n"
#if !ZOOMQT_VIEW_WINDOW
    "\n"
    "This zoomqt-view was built without SDL2: it has no window, only --png, --frames, --gif and --video (with or "
    "without --screen).\n"
#endif
    "\n"
    "Exit status: 0, or zoomqt's own status after a run the viewer started; 1 a failure; 2 usage error.";

// Every --scale the shared options take keeps a screen within the largest
// picture, so the viewer's pictures need no size check of their own; its
// H.264 video does (checkvideosize).
static_assert(SCREENWIDTH * MAXSCALE <= MAXPICTURESIDE && SCREENHEIGHT * MAXSCALE <= MAXPICTURESIDE);

// %g drops trailing zeros, so a DEFAULTPACE of 30 reads "30", not "30.000000", and the default
// named with --pace follows the constant.
std::string paceshown() {
  char text[32];
  std::snprintf(text, sizeof text, "%g", DEFAULTPACE);
  return text;
}

// The combinations of options that cannot go together or would have no
// effect, each said with the reason.
std::optional<std::string> conflict(const vieweroptions& o, const commandline& line) {
  // The first conflict found is the only one said, so order matters: --pace with both --screen and
  // --png is refused for --screen.
  if (o.keep && o.screen)
    return std::string("--keep keeps the screen file of a run the viewer starts; with --screen there is none");
  if (o.pace && o.screen)
    return std::string("--pace sets the pace of a run the viewer starts; with --screen there is none");
  // o.pace is tested for presence, not value: --pace 0 with --png is refused too, although exports
  // run at pace 0 anyway.
  if (o.pace && o.windowless())
    return std::string("--pace paces a run watched in the window; --png, --frames, --gif and --video run zoomqt at "
                       "full speed");
  // An empty optional equals no string, so an option that was not given cannot clash here.
  const bool png = o.png == STANDARDOUTPUT, gif = o.gif == STANDARDOUTPUT;
  if (png && gif) return std::string("--png - and --gif - would share standard output");
  // png and gif cannot both be true after the return above, so naming --gif whenever png is false
  // is correct.
  if (o.exports.video == STANDARDOUTPUT && (png || gif))
    return std::string("--video - and ") + (png ? "--png -" : "--gif -") + " would share standard output";
  if (o.start && o.windowless())
    return std::string("--start opens the window at a frame; --png, --frames, --gif and --video have no window");
  // --scale shapes every export, --range those of the frame-end screens;
  // alone they would do nothing.
  if (line.given("--scale") && !o.windowless())
    return std::string("--scale has no effect without --png, --frames, --gif or --video");
  // Narrower than the test for --scale: with --png alone windowless() is true but framesexported()
  // is false, so --scale is accepted and --range refused.
  if (o.exports.range && !o.framesexported())
    return std::string("--range has no effect without --frames, --gif or --video");
  // Reached only when no combination above was refused; its answer becomes the answer of the whole
  // check.
  return checkvideosize(o.exports, SCREENWIDTH, SCREENHEIGHT);
}

}  // namespace

// o is declared before line because the handlers and the rule registered on line hold references
// to it; in this order o outlives them.
viewercommand parseviewercommand(const std::vector<std::string>& args) {
  vieweroptions o;
  commandline line(VIEWERTOOL, "", DESCRIPTION);
  line.footer(KEYS);
  line.name("-C,--directory", "DIR",
            "work in DIR, as if started there: zoomqt's files and every relative name go there", o.directory);
  line.option(
      "--pace", "SECONDS", "spread the run watched in the window over about SECONDS of wall time; 0 is full speed",
      [&o](const std::string& text) -> std::optional<std::string> {
        // Parsed into a local first, so a refused text leaves o.pace empty rather than half set.
        double seconds = 0;
        if (!parsepace(text.c_str(), seconds)) return "'" + text + "' is not a number of seconds (0 or more)";
        o.pace = seconds;
        return std::nullopt;
      },
      paceshown());
  line.option("--start", "N", "open the window at frame N's end screen once it is finished (the live screen until then)",
              [&o](const std::string& text) -> std::optional<std::string> {
                const auto number = plainwholenumber(text);
                if (!number || *number < FIRSTFRAMENUMBER || *number > LASTFRAMENUMBER)
                  return "'" + text + "' is not a frame number from " + std::to_string(FIRSTFRAMENUMBER) + " to " +
                         std::to_string(LASTFRAMENUMBER);
                // Kept as typed, counting from 1; choices() takes 1 off later, so --start 12
                // becomes index 11.
                o.start = *number;
                return std::nullopt;
              });
  line.name("--screen", "FILE", "watch the screen file FILE (waiting for it to appear) instead of a run", o.screen);
  line.flag("--keep", o.keep, "keep the run's screen file and print its name");
  line.name("--png", "OUT", "no window: save the final screen of a run, or FILE's screen as it stands, as OUT (- is "
                            "standard output)",
            o.png);
  line.name("--frames", "DIR",
            "no window: save the 44 frame-end screens of a run, or of FILE, as DIR/screen-01.png .. screen-44.png (DIR "
            "made if missing; its parent must exist)",
            o.frames);
  line.name("--gif", "FILE",
            "no window: save the frame-end screens of a run, or of FILE, as one looping GIF (- is standard output)",
            o.gif);
  addexportoptions(line, o.exports);
  // The captures are references, so conflict judges the values o holds when the rule runs, not the
  // defaults it has at this point.
  line.rule([&o, &line] { return conflict(o, line); });

  const commandoutcome outcome = line.parse(args, 2);
  viewercommand c;
  // Both texts are copied before the status is looked at, so the caller gets them whether or not
  // the program goes on.
  c.out = outcome.out;
  c.err = outcome.err;
  // Tests whether there is a status, not whether it is nonzero: a status of 0 ends the program as
  // well.
  if (outcome.status) {
    c.status = *outcome.status;
    return c;
  }
  c.options = o;
  return c;
}

}  // namespace zoomqt
