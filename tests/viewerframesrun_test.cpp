// zoomqt-view --frames: the 44 frame-end screens of a run as PNGs, each
// equal, index for index and colour for colour, to the screen an observer
// of the run's frame ends sees, of a run the viewer starts and of a screen
// file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frameends.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/rgb8.h"
#include "testkit/builtprograms.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/recordedsums.h"
#include "testkit/pngread.h"
#include "testkit/recordedsums.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "view/frameexport.h"

namespace zoomqt {
namespace {

// Runs the zoom once inside the test, copying pixels and palette at each frame end, then has the
// viewer program export the same run as PNGs and compares the files with those copies.
// observedframes makes the reference, and expectframes reads an export directory back against it,
// once for a run the viewer starts itself and once for a screen file left by a finished run. The
// comparison rests on the drawing being the same in whichever process it happens.
struct framescreen {
  std::vector<std::uint8_t> pixels;
  std::array<rgb, 256> palette;
};

// The run in the library, over files in memory, as its observer sees it.
std::vector<framescreen> observedframes() {
  std::vector<framescreen> seen;
  auto run = std::make_unique<zoomrun>();
  testkit::memoryfilesystem files;
  run->coding.files = &files;
  setupscreen(run->screen);
  const frameends watch(run->screen, [&](int) {
    const graphics& g = run->screen;
    framescreen f;
    // Copied, not pointed to: later frames are drawn on the same screen, so kept pointers would
    // show the last one 44 times.
    f.pixels.assign(g.pixels, g.pixels + std::size_t{SCREENWIDTH} * SCREENHEIGHT);
    std::copy(g.palette, g.palette + 256, f.palette.begin());
    seen.push_back(std::move(f));
  });
  // EXPECT and not ASSERT, since a failed ASSERT returns without a value and this function must
  // return one. After a failure the frames seen so far still go back, and expectframes checks
  // their count.
  EXPECT_EQ(zoomsequence(*run), 0);
  return seen;
}

void expectframes(const std::string& dir, const std::vector<framescreen>& seen) {
  // Guards the indexing of seen below. A failed ASSERT leaves only this function, so the calling
  // test goes on.
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(FRAMECOUNT));
  for (int k = 0; k < FRAMECOUNT; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k + 1));
    testkit::decodedpng png;
    ASSERT_TRUE(testkit::decodepng(dir + "/" + framepngname(k), png));
    EXPECT_EQ(png.width, 1024u);
    EXPECT_EQ(png.height, 768u);
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colourtype, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      // The screen's components stop at 63 while a PNG palette holds 8-bit ones, so the expected
      // value is widened first.
      ASSERT_EQ(png.palette[i].red, expandcomponent(seen[k].palette[i].red)) << i;
      ASSERT_EQ(png.palette[i].green, expandcomponent(seen[k].palette[i].green)) << i;
      ASSERT_EQ(png.palette[i].blue, expandcomponent(seen[k].palette[i].blue)) << i;
    }
    EXPECT_TRUE(png.pixels == seen[k].pixels) << "pixels differ";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), FRAMECOUNT) << "a file a frame, no more";
}

TEST(ViewerFrames, TheRunsFrameEndScreensAsItsObserverSawThem) {
  const auto seen = observedframes();
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  {
    SCOPED_TRACE("--frames of a run the viewer starts in the directory of -C");
    std::filesystem::create_directory(dir + "/elsewhere");
    std::filesystem::create_directory(dir + "/here");
    // Both relative paths are put to the test: ../here counts from elsewhere, where the viewer
    // starts, and run counts from here.
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"-C", "../here", "--frames", "run"}, dir + "/elsewhere");
    EXPECT_EQ(testkit::waitprogram(p), 0) << testkit::readtext(p.output);
    expectframes(dir + "/here/run", seen);
    EXPECT_TRUE(testkit::haverecordedsums(dir + "/here", testkit::referencesums)) << "the run's files, in DIR";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/elsewhere"), {}), 1)
        << "only the test's output file where the viewer was started";
  }
  {
    SCOPED_TRACE("--frames of a screen file");
    const auto writer = testkit::startprogram(ZOOMQT_PROGRAM, {}, dir, testkit::onscreen(dir + "/screen"));
    // The writer has ended before the viewer starts, so the export reads a complete file.
    ASSERT_EQ(testkit::waitprogram(writer), 0);
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", dir + "/screen", "--frames=file"}, dir);
    EXPECT_EQ(testkit::waitprogram(p), 0) << testkit::readtext(p.output);
    expectframes(dir + "/file", seen);
  }
}

}  // namespace
}  // namespace zoomqt
