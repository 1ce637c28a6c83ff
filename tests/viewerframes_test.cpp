// zoomqt-view --frames, --gif and videos of a screen file of fewer frames
// than the run's, and of a range of its frames, scaled; the line each export
// says, and the shared controls of the GIF and the video read back.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/rgb8.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/runprogram.h"
#include "export/exportoptions.h"
#include "export/videoexport.h"
#include "testkit/gifread.h"
#include "testkit/pngread.h"
#include "testkit/tempdir.h"
#include "testkit/videoread.h"
#include "view/frameexport.h"

namespace zoomqt {
namespace {

// A finished screen file of the zoom's first three frames, in dir.
void writethreeframes(const std::string& dir) {
  const auto writer = testkit::startprogram(ZOOMQT_FRAMES_PROGRAM, {"3"}, dir, testkit::onscreen(dir + "/screen"));
  ASSERT_EQ(testkit::waitprogram(writer), 0);
}

// A run of fewer frames leaves fewer screens: those are written, and the
// viewer says how many there were and ends with status 1.
TEST(ViewerFrames, AScreenFileWithFewerFramesIsSaid) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  ASSERT_NO_FATAL_FAILURE(writethreeframes(dir));
  const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", dir + "/screen", "--frames", "out"}, dir);
  EXPECT_EQ(testkit::waitprogram(p), 1);
  EXPECT_EQ(testkit::readtext(p.output),
            "zoomqt-view: the screen file holds 3 of 44 frame-end screens; 3 written\n");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(std::filesystem::exists(dir + "/out/" + framepngname(k)), k < 3) << k;
  // A GIF or video of screens that are not there is not written at all.
  const auto gif = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", dir + "/screen", "--gif", "z.gif"}, dir);
  EXPECT_EQ(testkit::waitprogram(gif), 1);
  EXPECT_EQ(testkit::readtext(gif.output),
            "zoomqt-view: the screen file holds 3 of 44 frame-end screens; no GIF written\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/z.gif"));
  // A range within what is there is written.
  const auto part = testkit::startprogram(
      ZOOMQT_VIEW_PROGRAM, {"--screen", dir + "/screen", "--frames", "part", "--range", "2-3"}, dir);
  EXPECT_EQ(testkit::waitprogram(part), 0) << testkit::readtext(part.output);
  EXPECT_EQ(testkit::readtext(part.output), "zoomqt-view: wrote part/screen-02.png .. part/screen-03.png (2 frames)\n");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(std::filesystem::exists(dir + "/part/" + framepngname(k)), k == 1 || k == 2) << k;
}

// The frame-end screens of a range as a scaled GIF and videos, read back by
// giflib and FFmpeg's own tools: each frame is the screen its --frames PNG
// holds, every pixel widened.
TEST(ViewerFrames, GifAndVideosOfARangeAreThoseScreensScaled) {
  const testkit::tempdir scratch;  // removed however the test ends
  const std::string dir = scratch.path().string();
  ASSERT_NO_FATAL_FAILURE(writethreeframes(dir));
  std::vector<std::string> args{"--screen", dir + "/screen", "--range", "2-3", "--scale", "2", "--gif", "z.gif"};
  const bool video = videoavailable() && testkit::videotools();
  if (video)
    for (const char* a : {"--video", "z.mkv"}) args.push_back(a);
  const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, args, dir);
  ASSERT_EQ(testkit::waitprogram(p), 0) << testkit::readtext(p.output);
  const auto frames = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", dir + "/screen", "--frames", "pngs", "--range", "2-3"}, dir);
  ASSERT_EQ(testkit::waitprogram(frames), 0) << testkit::readtext(frames.output);

  std::vector<testkit::decodedpng> screens(2);
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(testkit::decodepng(dir + "/pngs/" + framepngname(k + 1), screens[k]));
  const auto scaledindex = [&](int k, int x, int y) {
    return screens[k].pixels[static_cast<std::size_t>(y / 2) * SCREENWIDTH + x / 2];
  };
  const testkit::decodedgif gif = testkit::decodegif(testkit::readfile(dir + "/z.gif"));
  ASSERT_TRUE(gif.read) << gif.problem;
  EXPECT_EQ(gif.width, 2 * SCREENWIDTH);
  EXPECT_EQ(gif.height, 2 * SCREENHEIGHT);
  ASSERT_EQ(gif.frames.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("screen " + std::to_string(k + 2));
    ASSERT_EQ(gif.frames[k].colours.size(), 256u);
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(gif.frames[k].colours[i],
                (testkit::gifcolour{screens[k].palette[i].red, screens[k].palette[i].green, screens[k].palette[i].blue}))
          << i;
    for (int y = 0; y < 2 * SCREENHEIGHT; ++y)
      for (int x = 0; x < 2 * SCREENWIDTH; ++x)
        ASSERT_EQ(gif.frames[k].indices[static_cast<std::size_t>(y) * 2 * SCREENWIDTH + x], scaledindex(k, x, y))
            << x << "," << y;
  }
  EXPECT_LT(gif.frames[1].width * gif.frames[1].height, 4 * SCREENWIDTH * SCREENHEIGHT) << "only what changed";

  if (!video) GTEST_SKIP() << "the GIF holds; this build has no video, or no ffprobe and ffmpeg to read one";
  const auto probed = testkit::probevideo(dir + "/z.mkv");
  EXPECT_EQ(probed.count("problem"), 0u) << probed.at("problem");
  const auto field = [&](const char* name) { return probed.count(name) ? probed.at(name) : std::string(); };
  EXPECT_EQ(field("codec_name") + " " + field("width") + "x" + field("height") + " " + field("nb_read_frames"),
            "ffv1 2048x1536 2");
  const auto rgb = testkit::videorgb(dir + "/z.mkv");
  ASSERT_EQ(rgb.size(), std::size_t{2} * 4 * SCREENWIDTH * SCREENHEIGHT * 3);
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < 2 * SCREENHEIGHT; ++y)
      for (int x = 0; x < 2 * SCREENWIDTH; ++x) {
        const png_color c = screens[k].palette[scaledindex(k, x, y)];
        const std::size_t at = ((static_cast<std::size_t>(k) * 2 * SCREENHEIGHT + y) * 2 * SCREENWIDTH + x) * 3;
        ASSERT_TRUE(rgb[at] == c.red && rgb[at + 1] == c.green && rgb[at + 2] == c.blue) << k << " " << x << "," << y;
      }
}

struct exportlinecase {
  std::vector<std::string> args;  // after --screen FILE
  int status;
  std::string says;  // all of standard error
  bool picture;      // something on standard output
};

// One "wrote" line per export on standard error, in the words of every
// tool, and nothing else; -q silences it. Standard output holds only an
// export that was asked to go there.
TEST(ViewerFrames, EachExportSaysWhatItWroteOnStandardError) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  ASSERT_NO_FATAL_FAILURE(writethreeframes(dir));
  std::vector<exportlinecase> cases = {
      // Fewer than the 44 asked for: the failure's line alone.
      {{"--frames", "out"}, 1, "zoomqt-view: the screen file holds 3 of 44 frame-end screens; 3 written\n", false},
      {{"--frames", "out", "--range", "2-3"}, 0,
       "zoomqt-view: wrote out/screen-02.png .. out/screen-03.png (2 frames)\n", false},
      {{"--frames", "one/", "--range", "2"}, 0, "zoomqt-view: wrote one/screen-02.png\n", false},
      {{"--gif", "z.gif", "--range", "1-3"}, 0, "zoomqt-view: wrote z.gif (3 frames)\n", false},
      {{"--gif", "-", "--range", "1-3"}, 0, "zoomqt-view: wrote standard output (3 frames)\n", true},
      {{"--png", "a.png"}, 0, "zoomqt-view: wrote a.png\n", false},
      {{"--png", "-", "--scale", "2"}, 0, "zoomqt-view: wrote standard output\n", true},
      {{"--frames", "all", "--gif", "all.gif", "--png", "all.png", "--range", "1-3"}, 0,
       "zoomqt-view: wrote all/screen-01.png .. all/screen-03.png (3 frames)\nzoomqt-view: wrote all.gif (3 frames)\n"
       "zoomqt-view: wrote all.png\n",
       false},
      {{"--frames", "quiet", "--gif", "quiet.gif", "--range", "1-3", "-q"}, 0, "", false},
      {{"--png", "quiet.png", "--quiet"}, 0, "", false},
  };
  if (videoavailable()) {
    cases.push_back(
        {{"--video", "z.mkv", "--range", "1-3"}, 0, "zoomqt-view: wrote z.mkv (3 frames, 10 a second)\n", false});
    cases.push_back({{"--video", "-", "--range", "2-3", "--fps", "25"}, 0,
                     "zoomqt-view: wrote standard output (2 frames, 25 a second)\n", true});
    cases.push_back({{"--gif", "v.gif", "--video", "v.mp4", "--range", "1-3", "--fps", "5"}, 0,
                     "zoomqt-view: wrote v.gif (3 frames)\nzoomqt-view: wrote v.mp4 (3 frames, 5 a second)\n", false});
  }
  for (const exportlinecase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args{"--screen", dir + "/screen"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, args, dir, testkit::outputsapart("said.out", "said.err"));
    EXPECT_EQ(testkit::waitprogram(p), c.status);
    EXPECT_EQ(testkit::readtext(dir + "/said.err"), c.says);
    EXPECT_EQ(!testkit::readtext(dir + "/said.out").empty(), c.picture);
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/quiet/screen-03.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/quiet.gif"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/quiet.png"));
}

// The GIF's delay and the video's frames a second as asked, the last
// screen held LASTFRAMEHOLD, an MP4 that starts fast and one that plays
// from a pipe: the same rules as zoomqt-decode's, read back by giflib and
// FFmpeg's own tools.
TEST(ViewerFrames, GifsAndVideosTakeTheSharedControls) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  ASSERT_NO_FATAL_FAILURE(writethreeframes(dir));
  struct gifcase {
    std::vector<std::string> args;
    int delay;
  } gifs[] = {{{}, DEFAULTFRAMEDELAY}, {{"--delay", "4"}, 4}, {{"--delay=250"}, 250}};
  for (const gifcase& c : gifs) {
    SCOPED_TRACE(c.delay);
    std::vector<std::string> args{"--screen", dir + "/screen", "--gif", "d.gif", "--range", "1-3", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(testkit::runprogram(ZOOMQT_VIEW_PROGRAM, args, dir), 0);
    const testkit::decodedgif gif = testkit::decodegif(testkit::readfile(dir + "/d.gif"));
    ASSERT_TRUE(gif.read) << gif.problem;
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].delay, c.delay);
    EXPECT_EQ(gif.frames[1].delay, c.delay);
    EXPECT_EQ(gif.frames[2].delay, LASTFRAMEHOLD);
  }

  if (!videoavailable() || !testkit::videotools())
    GTEST_SKIP() << "the GIFs hold; this build has no video, or no ffprobe and ffmpeg to read one";
  struct videocase {
    std::vector<std::string> args;
    const char* file;
    int fps;
  } videos[] = {{{}, "ten.mp4", DEFAULTFRAMESPERSECOND}, {{"--fps", "25"}, "fast.mp4", 25}, {{"--fps=2"}, "slow.mkv", 2}};
  for (const videocase& c : videos) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args{"--screen", dir + "/screen", "--video", c.file, "--range", "1-3", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(testkit::runprogram(ZOOMQT_VIEW_PROGRAM, args, dir), 0);
    const auto probed = testkit::probevideo(dir + "/" + c.file);
    ASSERT_EQ(probed.count("problem"), 0u) << probed.at("problem");
    EXPECT_EQ(probed.at("width") + "x" + probed.at("height") + " " + probed.at("nb_read_frames") + " " +
                  probed.at("r_frame_rate"),
              "1024x768 3 " + std::to_string(c.fps) + "/1");
    EXPECT_NEAR(std::stod(probed.at("duration")), 2.0 / c.fps + LASTFRAMEHOLD / 100.0, 0.002);
  }
  // Fast start: the MP4's index comes before its pictures.
  const std::string mp4 = testkit::readtext(dir + "/ten.mp4");
  ASSERT_NE(mp4.find("mdat"), std::string::npos);
  EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));
  // From a pipe, as `| ffprobe -` and `| mpv -` read it.
  const std::string view = ZOOMQT_VIEW_PROGRAM;
  const int piped = testkit::runprogram(
      "/bin/sh",
      {"-c", view + " --screen screen --video - --range 1-3 --fps 25 | ffprobe -v error -count_frames -show_entries "
                    "stream=codec_name,r_frame_rate,nb_read_frames -of csv=p=0 -i -"},
      dir, testkit::outputsapart("pipe.out", "pipe.err"));
  EXPECT_EQ(piped, 0) << testkit::readtext(dir + "/pipe.err");
  EXPECT_EQ(testkit::readtext(dir + "/pipe.out"), "h264,25/1,3\n");
  EXPECT_EQ(testkit::readtext(dir + "/pipe.err"), "zoomqt-view: wrote standard output (3 frames, 25 a second)\n");
}

}  // namespace
}  // namespace zoomqt
