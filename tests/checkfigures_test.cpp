// The check's figures of sound runs: the flat run's empty frames of 36
// bytes, and frame lengths compared with the size file modulo 65,536.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "coding/codingstage.h"
#include "decoding/runcheck.h"
#include "testkit/codedrun.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using bytes = std::vector<std::uint8_t>;

TEST(CheckFigures, FlatRunHoldsEmptyFramesOf36Bytes) {
  const codedrun run = flatrun();
  EXPECT_EQ(run.stream, bytes(BLOCKSPERFRAME * CODEDFRAMES, 0));
  const checkresult result = checkrun(run.files());
  ASSERT_FALSE(result.problem) << describe(*result.problem);
  ASSERT_EQ(result.figures.size(), static_cast<std::size_t>(FRAMECOUNT));
  EXPECT_EQ(result.figures[0].codedbytes, KEYFRAMEBYTES);
  for (int k = 1; k < FRAMECOUNT; ++k) {
    EXPECT_EQ(result.figures[k].offset, std::size_t{BLOCKSPERFRAME} * (k - 1));  // one byte a block
    EXPECT_EQ(result.figures[k].codedbytes, unsigned{BLOCKSPERFRAME});
    EXPECT_EQ(result.figures[k].nonzero, 0u);
  }
}

TEST(CheckFigures, LengthsAreComparedModulo65536) {
  // The shifting run's frames are coded in more than 65,536 bytes, which the
  // size file records with their low 16 bits.
  const codedrun run = shiftingrun();
  const checkresult result = checkrun(run.files());
  ASSERT_FALSE(result.problem) << describe(*result.problem);
  int wrapped = 0;
  for (int k = 1; k < FRAMECOUNT; ++k) {
    const framefigures& f = result.figures[k];
    EXPECT_LE(f.codedbytes, BLOCKSPERFRAME * 1835u);  // the largest block, in every block
    EXPECT_EQ(f.sizeentry, f.codedbytes % 65536);
    wrapped += f.codedbytes >= 65536;
  }
  EXPECT_GT(wrapped, 0);
}

}  // namespace
}  // namespace zoomqt
