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

// Table-driven checks of parseviewercommand, which turns an argument list into either a set of
// options or text for standard output or standard error with an exit status. Accepted rows are
// compared with the parsed options, among them the values derived by runpace, choices and frames.
// Refused rows must give no options, status 2 and one exact line on standard error. Help and
// version also give no options, but with status 0 and their text on standard output. What is
// expected of video depends on videoavailable, so those rows are skipped, added or worded to suit
// the build.
struct acceptedcase {
  std::vector<std::string> args;
  const char* screen;
  const char* png;
  const char* frames;
  // The pace expected from runpace(), not the bare value of --pace. Rows that export a picture,
  // frames or a GIF expect 0, full speed, while a plain window run expects DEFAULTPACE.
  double runpace;
  bool keep;
  // The fields from here on have defaults, so a row may stop early. Rows are filled by position: a
  // new field belongs at the end, since one put in the middle would shift the values of the longer
  // rows.
  const char* gif = nullptr;
  int scale = 1;
  // Frame numbers count from 1 and both ends are included: --range 3-7 gives {3, 7}, and the
  // single number in --range=44 gives {44, 44}.
  framerange range{1, FRAMECOUNT};
  const char* directory = nullptr;
  int start = 0;  // --start, 0 for none
  // The pace of a replay follows --pace unless that is 0: --pace 5 gives 5 here and in runpace,
  // but --pace 0 gives runpace 0 and leaves DEFAULTPACE here.
  double replaypace = DEFAULTPACE;
  int delay = DEFAULTFRAMEDELAY;
  bool quiet = false;
};

TEST(ViewerCommandLine, AcceptsEachUseWithBothSpellingsOfAValue) {
  // None of the files named here is created, so acceptance rests on the words alone. A few rows
  // fix finer points: --scale=08 is read as decimal 8, and --quiet with -q is accepted although a
  // repeated --pace is refused.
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
      {{"--png", "a.png", "--scale", "8"}, nullptr, "a.png", nullptr, 0, false, nullptr, 8},
      {{"--gif", "z.gif", "--scale=08"}, nullptr, nullptr, nullptr, 0, false, "z.gif", 8},
      // A value that starts with - but not -- is a value; -- ends the options.
      {{"--png", "-"}, nullptr, "-", nullptr, 0, false},
      {{"--frames", "-out"}, nullptr, nullptr, "-out", 0, false},
      {{"--png=--odd.png"}, nullptr, "--odd.png", nullptr, 0, false},
      {{"-Cruns"}, nullptr, nullptr, nullptr, DEFAULTPACE, false, nullptr, 1, {1, FRAMECOUNT}, "runs"},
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
      {{"--pace", "0.5"}, nullptr, nullptr, nullptr, 0.5, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 0, 0.5},
      // The shared exports' controls.
      {{"--gif", "z.gif", "--delay", "4"}, nullptr, nullptr, nullptr, 0, false, "z.gif", 1, {1, FRAMECOUNT}, nullptr, 0,
       DEFAULTPACE, 4},
      {{"--gif=z.gif", "--delay=65535", "-q"}, nullptr, nullptr, nullptr, 0, false, "z.gif", 1, {1, FRAMECOUNT}, nullptr,
       0, DEFAULTPACE, 65535, true},
      {{"--frames", "out", "--quiet", "-q"}, nullptr, nullptr, "out", 0, false, nullptr, 1, {1, FRAMECOUNT}, nullptr, 0,
       DEFAULTPACE, DEFAULTFRAMEDELAY, true},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const viewercommand r = parseviewercommand(c.args);
    // Fatal, because the options are dereferenced below. A refused row therefore ends the whole
    // test, with the parser's own message and the traced command line to show which row it was.
    ASSERT_TRUE(r.options) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    const vieweroptions& o = *r.options;
    // An option not given is compared as "-", which keeps a null pointer out of the string
    // comparison. For the row --png - this line reads the same as no --png at all; there the
    // expected runpace of 0 rather than DEFAULTPACE tells the two apart.
    EXPECT_EQ(o.screen.value_or("-"), c.screen ? c.screen : "-");
    EXPECT_EQ(o.png.value_or("-"), c.png ? c.png : "-");
    EXPECT_EQ(o.frames.value_or("-"), c.frames ? c.frames : "-");
    EXPECT_EQ(o.runpace(), c.runpace);
    EXPECT_EQ(o.keep, c.keep);
    EXPECT_EQ(o.gif.value_or("-"), c.gif ? c.gif : "-");
    EXPECT_EQ(o.exports.scale, c.scale);
    EXPECT_EQ(o.exports.frames(), c.range);
    // An absent video is an empty string, unlike the other outputs, which are optionals. No row
    // here asks for one, since the answer to --video depends on the build.
    EXPECT_EQ(o.exports.video, "");
    EXPECT_EQ(o.directory.value_or("-"), c.directory ? c.directory : "-");
    EXPECT_EQ(o.start.value_or(0), c.start);
    // The command line counts frames from 1 and choices() from 0: --start 6 becomes 5, and --start
    // 1 becomes 0, which must stay distinct from no start at all. The table's 0 can stand for
    // "none" because --start 0 is refused.
    EXPECT_EQ(o.choices().start, c.start ? std::optional<int>(c.start - 1) : std::nullopt);
    EXPECT_EQ(o.choices().replaypace, c.replaypace);
    EXPECT_EQ(o.exports.delay, c.delay);
    EXPECT_EQ(o.exports.quiet, c.quiet);
    // The same for every row, as --fps is refused without --video.
    EXPECT_EQ(o.exports.framespersecond, DEFAULTFRAMESPERSECOND);
  }
}

// With FFmpeg's libraries a video of either kind is accepted, and the
// screens are exported without a window.
TEST(ViewerCommandLine, AcceptsAVideoWhereTheBuildHasOne) {
  if (!videoavailable()) GTEST_SKIP() << "this build has no video";
  // The ending is matched whatever its case, hence Z.MKV. The name - has no ending to choose a
  // format by and is accepted as it stands, for standard output.
  for (const char* name : {"z.mp4", "Z.MKV", "-"}) {
    SCOPED_TRACE(name);
    const viewercommand r = parseviewercommand({"--video", name, "--range", "2-4", "--fps", "25"});
    ASSERT_TRUE(r.options) << r.err;
    EXPECT_EQ(r.options->exports.video, name);
    EXPECT_TRUE(r.options->windowless());
    // The parentheses around framerange{2, 4} are needed: the preprocessor does not group by
    // braces and would split the macro's arguments at the comma.
    EXPECT_EQ(r.options->exports.frames(), (framerange{2, 4}));
    EXPECT_EQ(r.options->exports.framespersecond, 25);
  }
  // FFV1 holds a screen at any scale; H.264 up to the largest frame it has.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--video", "z.mkv", "--scale", "8"},
                                               {"--video", "z.mp4", "--scale", "6"}}) {
    const viewercommand r = parseviewercommand(args);
    ASSERT_TRUE(r.options) << r.err;
    // Reads the expected scale out of the arguments themselves, so each list in this loop must
    // keep the number as its fourth item.
    EXPECT_EQ(r.options->exports.scale, std::stoi(args[3]));
  }
}

// One command line and the reason it is refused for. The text in says is the middle of the
// message: the loop below puts "zoomqt-view: " before it and the pointer to --help with the
// newline after it, so a row must hold neither.
struct refusedcase {
  std::vector<std::string> args;
  std::string says;  // the whole line on standard error
};

// Without video this reason comes before any complaint about the name: 'a.avi' and the empty name
// both get it, where a build with video explains what is wrong with each.
constexpr const char* NOVIDEO = "this build has no video: it was built without FFmpeg's libraries";

TEST(ViewerCommandLine, RefusesInOneLinePointingToHelp) {
  const std::string see = " (see zoomqt-view --help)\n";
  // Shared by the rows that join --pace to an export. Even --pace=0 is refused there, although
  // full speed is what an export runs at anyway: giving the option is what counts, not its value.
  const std::string pacewhy = "--pace paces a run watched in the window; --png, --frames, --gif and --video run "
                              "zoomqt at full speed";
  const std::string range = "--range: '0-3' is not a range within 1-44 with A <= B (frame numbers 1..44)";
  // Not const, as rows for builds with video are appended below. Malformed and out-of-bounds
  // ranges are worded differently: 'a-b' and '+3' are no range A-B, while '0-3', '44-45' and '9-3'
  // are read as numbers and then fail the bounds or the order.
  std::vector<refusedcase> cases = {
      {{"--pace", "soon"}, "--pace: 'soon' is not a number of seconds (0 or more)"},
      {{"--pace=-1"}, "--pace: '-1' is not a number of seconds (0 or more)"},
      {{"--pace", "1e400"}, "--pace: '1e400' is not a number of seconds (0 or more)"},
      {{"--pace"}, "--pace: needs a value (--pace SECONDS)"},
      {{"--pace", "3", "--pace", "4"}, "--pace: given twice; give it once (--pace SECONDS)"},
      {{"--screen"}, "--screen: needs a value (--screen FILE)"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"-x"}, "unknown option -x"},
      {{"extra"}, "takes no arguments, and 'extra' is one"},
      {{"--keep=yes"}, "--keep takes no value"},
      // An option is never the value of the one before it.
      {{"--png", "--keep"}, "--png: OUT missing before the option --keep (write --png=--keep if that is the OUT meant)"},
      {{"-C", "--png", "a.png"}, "-C: DIR missing before the option --png (write -C=--png if that is the DIR meant)"},
      {{"--frames", "--scale", "2"},
       "--frames: DIR missing before the option --scale (write --frames=--scale if that is the DIR meant)"},
      {{"--keep", "--screen", "s"},
       "--keep keeps the screen file of a run the viewer starts; with --screen there is none"},
      {{"--pace", "3", "--screen", "s"},
       "--pace sets the pace of a run the viewer starts; with --screen there is none"},
      {{"--pace", "3", "--png", "a.png"}, pacewhy},
      {{"--pace=0", "--frames", "d"}, pacewhy},
      {{"--frames", ""}, "--frames: an empty name; . is the current directory"},
      {{"--png="}, "--png: an empty name; . is the current directory"},
      {{"--gif", ""}, "--gif: an empty name; . is the current directory"},
      {{"--screen="}, "--screen: an empty name; . is the current directory"},
      {{"--scale", "2"}, "--scale has no effect without --png, --frames, --gif or --video"},
      {{"--range", "1-3", "--png", "a.png"}, "--range has no effect without --frames, --gif or --video"},
      {{"--scale", "0", "--png", "a.png"}, "--scale: '0' is not a whole number from 1 to 8"},
      {{"--scale=9", "--png", "a.png"}, "--scale: '9' is not a whole number from 1 to 8"},
      {{"--scale", "+2", "--png", "a.png"}, "--scale: '+2' is not a whole number from 1 to 8"},
      {{"--scale", "0x2", "--png", "a.png"}, "--scale: '0x2' is not a whole number from 1 to 8"},
      {{"--scale", " 2", "--png", "a.png"}, "--scale: ' 2' is not a whole number from 1 to 8"},
      {{"--range", "0-3", "--frames", "d"}, range},
      {{"--range=44-45", "--gif", "a.gif"},
       "--range: '44-45' is not a range within 1-44 with A <= B (frame numbers 1..44)"},
      {{"--range=9-3", "--gif", "a.gif"}, "--range: '9-3' is not a range within 1-44 with A <= B (frame numbers 1..44)"},
      {{"--range", "a-b", "--gif", "a.gif"}, "--range: 'a-b' is not a range A-B of frame numbers 1..44"},
      {{"--range", "+3", "--gif", "a.gif"}, "--range: '+3' is not a range A-B of frame numbers 1..44"},
      {{"--delay", "5", "--frames", "d"}, "--delay needs --gif"},
      {{"--gif", "a.gif", "--delay", "0"}, "--delay: '0' is not a whole number from 1 to 65535"},
      {{"--gif", "a.gif", "--delay", "1.5"}, "--delay: '1.5' is not a whole number from 1 to 65535"},
      {{"--fps", "25", "--gif", "a.gif"}, "--fps needs --video"},
      {{"--video", "a.avi"}, std::string("--video: ") + (videoavailable() ? "'a.avi' ends neither .mp4 nor .mkv" : NOVIDEO)},
      {{"--video", ""}, std::string("--video: ") + (videoavailable() ? "an empty name; . is the current directory" : NOVIDEO)},
      {{"--gif", "-", "--png", "-"}, "--png - and --gif - would share standard output"},
      {{"-C"}, "-C: needs a value (-C DIR)"},
      {{"--directory="}, "--directory: an empty name; . is the current directory"},
      {{"-C", ""}, "--directory: an empty name; . is the current directory"},  // as the help names it
      {{"--start", "0"}, "--start: '0' is not a frame number from 1 to 44"},
      {{"--start=45"}, "--start: '45' is not a frame number from 1 to 44"},
      {{"--start", "3-7"}, "--start: '3-7' is not a frame number from 1 to 44"},
      {{"--start", "six"}, "--start: 'six' is not a frame number from 1 to 44"},
      {{"--start", "+6"}, "--start: '+6' is not a frame number from 1 to 44"},
      {{"--start", "6", "--frames", "d"},
       "--start opens the window at a frame; --png, --frames, --gif and --video have no window"},
  };
  // These rows need a build with video; elsewhere --video would be answered with NOVIDEO before
  // the limits tested here matter.
  if (videoavailable()) {
    cases.push_back({{"--video", "-", "--gif", "-"}, "--video - and --gif - would share standard output"});
    cases.push_back({{"--video", "z.mp4", "--fps", "61"}, "--fps: '61' is not a whole number from 1 to 60"});
    // A screen is 1024 x 768, so scale 7 gives 7168 x 5376, or 448 x 336 = 150528 blocks, above
    // 139264. Scale 6 gives 384 x 288 = 110592 and fits, which is why the message offers 6.
    cases.push_back({{"--video", "z.mp4", "--scale", "7"},
                     "--scale 7 makes the video 7168 x 5376, more than an H.264 frame may hold (139264 blocks of 16 x "
                     "16); write .mkv, or at most --scale 6"});
    // A video to standard output is held to the same H.264 limit as an .mp4, so scale 8 is refused
    // here though z.mkv may have it.
    cases.push_back({{"--video", "-", "--scale", "8"},
                     "--scale 8 makes the video 8192 x 6144, more than an H.264 frame may hold (139264 blocks of 16 x "
                     "16); write .mkv, or at most --scale 6"});
  }
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const viewercommand r = parseviewercommand(c.args);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The whole text is compared, so a second line or a missing newline fails as surely as a wrong
    // reason.
    EXPECT_EQ(r.err, "zoomqt-view: " + c.says + see);
  }
}

TEST(ViewerCommandLine, HelpAndVersionGoToStandardOutput) {
  const viewercommand help = parseviewercommand({"--help"});
  // Empty options do not by themselves mean a refusal: the status tells them apart, 0 here against
  // 2 for a refused command line.
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Each option at the start of its line, with its default where it has one.
  for (const char* line : {"\n  -C, --directory DIR   ", "\n      --pace SECONDS    ", "\n      --start N         ",
                           "\n      --screen FILE     ", "\n      --keep            ", "\n      --png OUT         ",
                           "\n      --frames DIR      ", "\n      --gif FILE        ", "\n      --scale N         ",
                           "\n      --range A-B       ", "\n      --video FILE      ", "\n      --fps N           ",
                           "\n      --delay CS        ", "\n  -q, --quiet           ", "\n      --version         "})
    EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
  // The words as a reader takes them, whatever the wrapping.
  std::string words;
  // Undoes the wrapping: a newline and the indentation after it become one space, so "speed\n
  // (default: 30)" reads "speed (default: 30)". The inner loop stops on the last space of the
  // indentation and the outer ++at steps past it. Spaces inside a line are kept as they are.
  for (std::size_t at = 0; at < help.out.size(); ++at) {
    if (help.out[at] != '\n') {
      words += help.out[at];
      continue;
    }
    words += ' ';
    while (at + 1 < help.out.size() && help.out[at + 1] == ' ') ++at;
  }
  for (const char* part : {"0 is full speed (default: 30)", "1 to 8 (a picture stays within 8192 pixels a side) (default: 1)",
                           "(default: 1-44)", "1 to 60 (default: 10)", "1 to 65535 (default: 10)", "frame-end screens",
                           "Space", "Left", "replays", "digits then Enter", "(or , and .)", "L lays the legend",
                           "Esc leaves it", "\"wrote FILE\" on standard error", "Exit status:"})
    EXPECT_NE(words.find(part), std::string::npos) << part << "\n" << words;
  std::size_t start = 0;
  // Measures each line that ends in a newline, without counting the newline itself, so 80
  // characters pass and 81 fail. The search resumes one past the newline just found and ends when
  // there is no further one.
  for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);

  const viewercommand version = parseviewercommand({"--version"});
  EXPECT_FALSE(version.options);
  EXPECT_EQ(version.status, 0);
  // The number is taken from zoomqtversion() rather than written out, so a new version needs no
  // change here. What is fixed is the form: the program's name, a space, the version and one
  // newline.
  EXPECT_EQ(version.out, std::string("zoomqt-view ") + zoomqtversion() + "\n");
}

}  // namespace
}  // namespace zoomqt
