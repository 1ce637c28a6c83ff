// zoomqt-view --frames, --gif and videos of a screen file of fewer frames
// than the run's, and of a range of its frames, scaled.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/rgb8.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/runprogram.h"
#include "export/videoexport.h"
#include "testkit/gifread.h"
#include "testkit/pngread.h"
#include "testkit/tempdir.h"
#include "testkit/videoread.h"
#include "view/frameexport.h"

namespace zoomqt {
namespace {

// A run of fewer frames leaves fewer screens: those are written, and the
// viewer says how many there were and ends with status 1.
TEST(ViewerFrames, AScreenFileWithFewerFramesIsSaid) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  const auto writer = testkit::startprogram(ZOOMQT_FRAMES_PROGRAM, {"3"}, dir, testkit::onscreen(dir + "/screen"));
  ASSERT_EQ(testkit::waitprogram(writer), 0);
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
  EXPECT_EQ(testkit::readtext(part.output), "zoomqt-view: 2 frame-end screens written to part\n");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(std::filesystem::exists(dir + "/part/" + framepngname(k)), k == 1 || k == 2) << k;
}

// The frame-end screens of a range as a scaled GIF and videos, read back by
// giflib and FFmpeg's own tools: each frame is the screen its --frames PNG
// holds, every pixel widened.
TEST(ViewerFrames, GifAndVideosOfARangeAreThoseScreensScaled) {
  const testkit::tempdir scratch;  // removed however the test ends
  const std::string dir = scratch.path().string();
  const auto writer = testkit::startprogram(ZOOMQT_FRAMES_PROGRAM, {"3"}, dir, testkit::onscreen(dir + "/screen"));
  ASSERT_EQ(testkit::waitprogram(writer), 0);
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

}  // namespace
}  // namespace zoomqt
