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
    EXPECT_EQ(parseframerange(std::to_string(f.number), SCREENNUMBERS, &why), (framerange{f.number, f.number}))
        << why;
  }
  EXPECT_EQ(SCREENNUMBERS.lowest, FIRSTFRAMENUMBER);
  EXPECT_EQ(SCREENNUMBERS.highest, LASTFRAMENUMBER);
  EXPECT_EQ(exportsettings{}.frames(), (framerange{FIRSTFRAMENUMBER, LASTFRAMENUMBER}));
}

}  // namespace
}  // namespace zoomqt
