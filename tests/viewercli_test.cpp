// zoomqt-view's command lines: what each asks for, or the one line that
// refuses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/toolexit.h"
#include "export/videoexport.h"
#include "view/frameexport.h"
#include "view/viewercli.h"

namespace zoomqt {
namespace {

struct acceptedcase {
  std::vector<std::string> args;
  const char* screen;
  const char* png;
  const char* frames;
  double runpace;
  bool keep;
  const char* gif = nullptr;
  int scale = 1;
  framerange range{1, FRAMECOUNT};
  const char* directory = nullptr;
  int start = 0;  // --start, 0 for none
  double replaypace = DEFAULTPACE;
};

TEST(ViewerCommandLine, AcceptsEachUseWithBothSpellingsOfAValue) {
  const acceptedcase cases[] = {
      {{}, nullptr, nullptr, nullptr, DEFAULTPACE, false},
      {{"--pace", "5"}, nullptr, nullptr, nullptr, 5, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 0, 5},
      {{"--pace=2.5"}, nullptr, nullptr, nullptr, 2.5, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 0, 2.5},
      {{"--pace", "0"}, nullptr, nullptr, nullptr, 0, false},
      {{"--keep"}, nullptr, nullptr, nullptr, DEFAULTPACE, true},
      {{"--screen", "s.bin"}, "s.bin", nullptr, nullptr, DEFAULTPACE, false},
      {{"--screen=s.bin"}, "s.bin", nullptr, nullptr, DEFAULTPACE, false},
      {{"--png", "a.png"}, nullptr, "a.png", nullptr, 0, false},
      {{"--png=a.png", "--keep"}, nullptr, "a.png", nullptr, 0, true},
      {{"--frames", "out"}, nullptr, nullptr, "out", 0, false},
      {{"--frames=out", "--screen", "s.bin"}, "s.bin", nullptr, "out", 0, false},
      {{"--frames", "out", "--png", "a.png"}, nullptr, "a.png", "out", 0, false},
      {{"--screen", "s.bin", "--png", "a.png"}, "s.bin", "a.png", nullptr, 0, false},
      {{"--gif", "z.gif"}, nullptr, nullptr, nullptr, 0, false, "z.gif"},
      {{"--gif=z.gif", "--screen", "s.bin", "--range", "3-7"}, "s.bin", nullptr, nullptr, 0, false, "z.gif", 1, {3, 7}},
      {{"--frames", "out", "--scale", "2", "--range=44"}, nullptr, nullptr, "out", 0, false, nullptr, 2, {44, 44}},
      {{"--png", "a.png", "--scale=4"}, nullptr, "a.png", nullptr, 0, false, nullptr, 4},
      {{"--frames", "out", "--range", "1-44", "--keep"}, nullptr, nullptr, "out", 0, true},
      {{"-C", "runs"}, nullptr, nullptr, nullptr, DEFAULTPACE, false, nullptr, 1, {1, FRAMECOUNT}, "runs"},
      {{"--directory=runs", "--png", "a.png"}, nullptr, "a.png", nullptr, 0, false, nullptr, 1, {1, FRAMECOUNT}, "runs"},
      {{"-C", "d", "--screen", "s.bin"}, "s.bin", nullptr, nullptr, DEFAULTPACE, false, nullptr, 1, {1, FRAMECOUNT}, "d"},
      {{"--start", "6"}, nullptr, nullptr, nullptr, DEFAULTPACE, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 6},
      {{"--start=44", "--pace", "8"}, nullptr, nullptr, nullptr, 8, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 44, 8},
      {{"--start", "1", "--screen", "s.bin"}, "s.bin", nullptr, nullptr, DEFAULTPACE, false, nullptr, 1, {1, FRAMECOUNT},
       nullptr, 1},
      // A replay after a run at full speed goes at the default pace.
      {{"--pace", "0"}, nullptr, nullptr, nullptr, 0, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 0, DEFAULTPACE},
      {{"--pace", "120"}, nullptr, nullptr, nullptr, 120, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 0, 120},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const viewercommand r = parseviewercommand(c.args);
    ASSERT_TRUE(r.options) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    const vieweroptions& o = *r.options;
    EXPECT_EQ(o.screen.value_or("-"), c.screen ? c.screen : "-");
    EXPECT_EQ(o.png.value_or("-"), c.png ? c.png : "-");
    EXPECT_EQ(o.frames.value_or("-"), c.frames ? c.frames : "-");
    EXPECT_EQ(o.runpace(), c.runpace);
    EXPECT_EQ(o.keep, c.keep);
    EXPECT_EQ(o.gif.value_or("-"), c.gif ? c.gif : "-");
    EXPECT_EQ(o.exports.scale, c.scale);
    EXPECT_EQ(o.exports.frames(SCREENNUMBERS), c.range);
    EXPECT_EQ(o.exports.video, "");
    EXPECT_EQ(o.directory.value_or("-"), c.directory ? c.directory : "-");
    EXPECT_EQ(o.start.value_or(0), c.start);
    EXPECT_EQ(o.choices().start, c.start ? std::optional<int>(c.start - 1) : std::nullopt);
    EXPECT_EQ(o.choices().replaypace, c.replaypace);
  }
}

// With FFmpeg's libraries a video of either kind is accepted, and the
// screens are exported without a window.
TEST(ViewerCommandLine, AcceptsAVideoWhereTheBuildHasOne) {
  if (!videoavailable()) GTEST_SKIP() << "this build has no video";
  for (const char* name : {"z.mp4", "Z.MKV", "-"}) {
    SCOPED_TRACE(name);
    const viewercommand r = parseviewercommand({"--video", name, "--range", "2-4"});
    ASSERT_TRUE(r.options) << r.err;
    EXPECT_EQ(r.options->exports.video, name);
    EXPECT_TRUE(r.options->windowless());
    EXPECT_EQ(r.options->exports.frames(SCREENNUMBERS), (framerange{2, 4}));
  }
}

struct refusedcase {
  std::vector<std::string> args;
  std::string says;  // the whole line on standard error
};

constexpr const char* NOVIDEO = "this build has no video: it was built without FFmpeg's libraries";

TEST(ViewerCommandLine, RefusesInOneLinePointingToHelp) {
  const refusedcase cases[] = {
      {{"--pace", "soon"}, "zoomqt-view: --pace soon: not a number of seconds (0 or more) (see zoomqt-view --help)\n"},
      {{"--pace=-1"}, "zoomqt-view: --pace -1: not a number of seconds (0 or more) (see zoomqt-view --help)\n"},
      {{"--pace"}, "zoomqt-view: --pace: 1 required SECONDS missing (see zoomqt-view --help)\n"},
      {{"--screen"}, "zoomqt-view: --screen: 1 required FILE missing (see zoomqt-view --help)\n"},
      {{"--colour", "red"}, "zoomqt-view: The following arguments were not expected: red --colour (see zoomqt-view --help)\n"},
      {{"extra"}, "zoomqt-view: The following argument was not expected: extra (see zoomqt-view --help)\n"},
      {{"--keep", "--screen", "s"},
       "zoomqt-view: --keep keeps the screen file of a run the viewer starts; with --screen there is none (see "
       "zoomqt-view --help)\n"},
      {{"--pace", "3", "--screen", "s"},
       "zoomqt-view: --pace sets the pace of a run the viewer starts; with --screen there is none (see zoomqt-view --help)\n"},
      {{"--pace", "3", "--png", "a.png"},
       "zoomqt-view: --pace paces a run watched in the window; --png, --frames, --gif and --video run zoomqt at full "
       "speed (see zoomqt-view --help)\n"},
      {{"--pace=0", "--frames", "d"},
       "zoomqt-view: --pace paces a run watched in the window; --png, --frames, --gif and --video run zoomqt at full "
       "speed (see zoomqt-view --help)\n"},
      {{"--frames", ""}, "zoomqt-view: an option was given an empty name (see zoomqt-view --help)\n"},
      {{"--png="}, "zoomqt-view: --png: 1 required OUT missing (see zoomqt-view --help)\n"},
      {{"--gif", ""}, "zoomqt-view: an option was given an empty name (see zoomqt-view --help)\n"},
      {{"--scale", "2"}, "zoomqt-view: --scale has no effect without --png, --frames, --gif or --video (see zoomqt-view --help)\n"},
      {{"--range", "1-3", "--png", "a.png"},
       "zoomqt-view: --range has no effect without --frames, --gif or --video (see zoomqt-view --help)\n"},
      {{"--scale", "0", "--png", "a.png"}, "zoomqt-view: --scale: Value 0 not in range 1 to 4 (see zoomqt-view --help)\n"},
      {{"--scale=5", "--png", "a.png"}, "zoomqt-view: --scale: Value 5 not in range 1 to 4 (see zoomqt-view --help)\n"},
      {{"--range", "0-3", "--frames", "d"},
       "zoomqt-view: --range: '0-3' is not a range within 1-44 with A <= B (frame-end screens 1..44, numbered as "
       "--frames names them) (see zoomqt-view --help)\n"},
      {{"--range=44-45", "--gif", "a.gif"},
       "zoomqt-view: --range: '44-45' is not a range within 1-44 with A <= B (frame-end screens 1..44, numbered as "
       "--frames names them) (see zoomqt-view --help)\n"},
      {{"--range=9-3", "--gif", "a.gif"},
       "zoomqt-view: --range: '9-3' is not a range within 1-44 with A <= B (frame-end screens 1..44, numbered as "
       "--frames names them) (see zoomqt-view --help)\n"},
      {{"--range", "a-b", "--gif", "a.gif"},
       "zoomqt-view: --range: 'a-b' is not a range A-B of frame-end screens 1..44, numbered as --frames names them "
       "(see zoomqt-view --help)\n"},
      {{"--video", "a.avi"}, std::string("zoomqt-view: --video: ") + (videoavailable() ? "'a.avi' ends neither .mp4 nor .mkv" : NOVIDEO) + " (see zoomqt-view --help)\n"},
      {{"--video", ""}, std::string("zoomqt-view: --video: ") + (videoavailable() ? "an empty name; . is the current directory" : NOVIDEO) + " (see zoomqt-view --help)\n"},
      {{"--gif", "-", "--png", "-"}, "zoomqt-view: --png - and --gif - would share standard output (see zoomqt-view --help)\n"},
      {{"-C"}, "zoomqt-view: --directory: 1 required DIR missing (see zoomqt-view --help)\n"},
      {{"--directory="}, "zoomqt-view: --directory: 1 required DIR missing (see zoomqt-view --help)\n"},
      {{"-C", ""}, "zoomqt-view: an option was given an empty name (see zoomqt-view --help)\n"},
      {{"--start", "0"}, "zoomqt-view: --start: '0' is not a frame number from 1 to 44 (see zoomqt-view --help)\n"},
      {{"--start=45"}, "zoomqt-view: --start: '45' is not a frame number from 1 to 44 (see zoomqt-view --help)\n"},
      {{"--start", "3-7"}, "zoomqt-view: --start: '3-7' is not a frame number from 1 to 44 (see zoomqt-view --help)\n"},
      {{"--start", "six"}, "zoomqt-view: --start: 'six' is not a frame number from 1 to 44 (see zoomqt-view --help)\n"},
      {{"--start", "6", "--frames", "d"},
       "zoomqt-view: --start opens the window at a frame; --png, --frames, --gif and --video have no window (see "
       "zoomqt-view --help)\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const viewercommand r = parseviewercommand(c.args);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.says);
  }
}

TEST(ViewerCommandLine, HelpAndVersionGoToStandardOutput) {
  const viewercommand help = parseviewercommand({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"-C,--directory DIR", "--pace", "--screen", "--png", "--frames", "--gif", "--video",
                           "--scale", "--range", "--start N", "frame-end screens 1..44", "--keep", "--version",
                           "Space", "Left", "replays", "digits then Enter", ", and .", "L lays the legend",
                           "Esc leaves it"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;

  const viewercommand version = parseviewercommand({"--version"});
  EXPECT_FALSE(version.options);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zoomqt-view ") + zoomqtversion() + "\n");
}

}  // namespace
}  // namespace zoomqt
