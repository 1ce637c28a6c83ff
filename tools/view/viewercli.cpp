// zoomqt-view's options through CLI11.
#include "view/viewercli.h"

#include <CLI/CLI.hpp>

#include "app/programrun.h"
#include "common/cli11commandline.h"
#include "files/atomicwrite.h"
#include "view/frameexport.h"

namespace zoomqt {

namespace {

constexpr const char* KEYS =
    "In the window: Space pauses and resumes the run, and after the run replays\n"
    "its 44 frame-end screens (again: pauses the replay). Enter runs the rest at\n"
    "full speed; digits then Enter go to that frame. Left and Right (or , and .)\n"
    "step through the finished frames' screens, Home and End go to the first and\n"
    "the newest. F toggles full screen, Esc leaves it; L lays the legend's\n"
    "numbered labels over the screen; S saves what is shown as\n"
    "zoomqt-screen-NNN.png here; Esc (out of full screen) or Q closes the window.\n"
    "Palette components 0..63 are shown as (c * 255 + 31) / 63.\n"
#if !ZOOMQT_VIEW_WINDOW
    "This zoomqt-view was built without SDL2: it has no window, only --png,\n"
    "--frames, --gif and --video (with or without --screen).\n"
#endif
    ;

viewercommand refused(const CLI::App& app, const std::string& why) {
  viewercommand c;
  c.status = 2;
  c.err = usageline(app, why);
  return c;
}

// The first combination of options that cannot go together, if any.
std::optional<std::string> conflict(const vieweroptions& o, bool scaled) {
  for (const auto* named : {&o.directory, &o.screen, &o.png, &o.frames, &o.gif})
    if (*named && (*named)->empty()) return std::string("an option was given an empty name");
  if (o.keep && o.screen) return std::string("--keep keeps the screen file of a run the viewer starts; with --screen there is none");
  if (o.pace && o.screen) return std::string("--pace sets the pace of a run the viewer starts; with --screen there is none");
  if (o.pace && o.windowless())
    return std::string("--pace paces a run watched in the window; --png, --frames, --gif and --video run zoomqt at full speed");
  if (o.png && *o.png == STANDARDOUTPUT && o.gif && *o.gif == STANDARDOUTPUT)
    return std::string("--png - and --gif - would share standard output");
  const bool video = o.exports.video == STANDARDOUTPUT;
  if (video && ((o.png && *o.png == STANDARDOUTPUT) || (o.gif && *o.gif == STANDARDOUTPUT)))
    return std::string("--video - and ") + (o.png && *o.png == STANDARDOUTPUT ? "--png -" : "--gif -") +
           " would share standard output";
  if (o.start && o.windowless())
    return std::string("--start opens the window at a frame; --png, --frames, --gif and --video have no window");
  // --scale shapes every export, --range those of the frame-end screens;
  // alone they would do nothing.
  if (scaled && !o.windowless()) return std::string("--scale has no effect without --png, --frames, --gif or --video");
  if (o.exports.range && !o.framesexported())
    return std::string("--range has no effect without --frames, --gif or --video");
  return std::nullopt;
}

}  // namespace

viewercommand parseviewercommand(const std::vector<std::string>& args) {
  CLI::App app("zoomqt-view: watch zoomqt draw its zoom, step through its frames, save its screens.\n"
               "With no options it runs zoomqt in the current directory (or DIR of -C) at a pace\n"
               "of about 30 s and shows its screen live in a window; the screen stays until the\n"
               "window is closed, and its frames can be replayed.",
               "zoomqt-view");
  app.footer(KEYS);
  addstandardflags(app);
  vieweroptions o;
  std::string pace;
  app.add_option("-C,--directory", o.directory,
                 "work in DIR, as if started there: zoomqt's files and every relative name go there")
      ->type_name("DIR");
  app.add_option("--pace", pace, "spread the run over about SECONDS of wall time; 0 is full speed (default 30)")
      ->type_name("SECONDS");
  app.add_option("--screen", o.screen, "watch the screen file FILE (waiting for it to appear) instead of a run")
      ->type_name("FILE");
  app.add_option("--png", o.png, "no window: save the final screen of a run, or FILE's screen as it stands, as OUT")
      ->type_name("OUT");
  app.add_option("--frames", o.frames,
                 "no window: save the 44 frame-end screens of a run, or of FILE, as DIR/screen-01.png ... -44.png")
      ->type_name("DIR");
  app.add_option("--gif", o.gif,
                 "no window: save the frame-end screens of a run, or of FILE, as one looping GIF, 10/100 s a frame")
      ->type_name("FILE");
  addexportoptions(app, o.exports, SCREENNUMBERS);
  app.add_option_function<std::string>(
         "--start",
         [&o](const std::string& text) {
           std::string why;
           const auto frame = parseframerange(text, SCREENNUMBERS, &why);
           if (!frame || frame->first != frame->last)
             throw CLI::ValidationError("--start", "'" + text + "' is not a frame number from 1 to 44");
           o.start = frame->first;
         },
         "open the window at frame N's end screen once it is finished (the live screen until then)")
      ->type_name("N");
  app.add_flag("--keep", o.keep, "keep the run's screen file and print its name");

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    viewercommand c;
    c.out = app.help();
    return c;
  } catch (const CLI::CallForVersion& e) {
    viewercommand c;
    c.out = std::string(e.what()) + "\n";
    return c;
  } catch (const CLI::ParseError& e) {
    return refused(app, e.what());
  }
  if (app.count("--pace")) {
    double seconds = 0;
    if (!parsepace(pace.c_str(), seconds))
      return refused(app, "--pace " + pace + ": not a number of seconds (0 or more)");
    o.pace = seconds;
  }
  if (const auto why = conflict(o, app.count("--scale") > 0)) return refused(app, *why);
  viewercommand c;
  c.options = o;
  return c;
}

}  // namespace zoomqt
