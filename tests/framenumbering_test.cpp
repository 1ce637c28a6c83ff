// One frame numbering in every tool: each row of the shared table is the
// same frame for the screen's label, zoomqt-decode's names, ranges and
// sheet, and zoomqt-view's frame-end screens.
#include <gtest/gtest.h>

#include <string>

#include "app/zoomsequence.h"
#include "common/framenumbers.h"
#include "decode/decodecli.h"
#include "export/exportoptions.h"
#include "testkit/framenumbering.h"
#include "view/frameexport.h"
#include "view/viewercli.h"

namespace zoomqt {
namespace {

TEST(FrameNumbering, EveryToolNamesAFrameAsTheScreensLabelDoes) {
  for (const testkit::numberedframe& f : testkit::NUMBEREDFRAMES) {
    SCOPED_TRACE(f.label);
    // The label the frame loop draws while frame index k is worked on.
    char label[3] = {'0', '1', '\0'};
    for (int k = 0; k < f.index; ++k) advanceframelabel(label);
    EXPECT_STREQ(label, f.label);
    EXPECT_EQ(framenumberof(f.index), f.number);
    EXPECT_EQ(frameindexof(f.number), f.index);
    EXPECT_EQ(framenumbertext(f.number), f.label);
    EXPECT_EQ(framepngfile(f.number), f.decodepng);
    EXPECT_EQ(framepngname(f.index), f.viewpng);
    std::string why;
    EXPECT_EQ(parseframerange(f.label, &why), (framerange{f.number, f.number})) << why;
    // zoomqt-view's --range and --start, read by its own command line.
    const viewercommand viewed = parseviewercommand({"--frames", "out", "--range", std::to_string(f.number)});
    ASSERT_TRUE(viewed.options) << viewed.err;
    EXPECT_EQ(viewed.options->exports.frames(), (framerange{f.number, f.number}));
    const viewercommand started = parseviewercommand({"--start", f.label});
    ASSERT_TRUE(started.options) << started.err;
    EXPECT_EQ(started.options->choices().start, f.index) << "the window's frame index";
  }
  EXPECT_EQ(exportsettings{}.frames(), (framerange{FIRSTFRAMENUMBER, LASTFRAMENUMBER}));
}

}  // namespace
}  // namespace zoomqt
