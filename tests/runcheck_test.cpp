// The check's verdicts on broken files, and random files decoded without a
// fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coding/codingstage.h"
#include "decoding/decoder.h"
#include "decoding/runcheck.h"
#include "testkit/codedrun.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using bytes = std::vector<std::uint8_t>;

// The flat run's stream is 43 frames of 36 empty blocks, one byte each, so
// block b of frame k starts at byte 36 (k - 1) + b.
constexpr std::size_t blockoffset(int frame, int block) { return static_cast<std::size_t>(BLOCKSPERFRAME * (frame - 1) + block); }

// One way to damage a good run, with the problem the check must report for it. The function may
// change any of the three files in place.
struct brokencase {
  const char* name;
  std::function<void(bytes& stream, bytes& keyframe, bytes& sizes)> breakfiles;
  const char* file;
  std::size_t offset;
  // -1 where the problem belongs to no frame or no block: a wrong size entry names its frame but
  // has block -1, and a key frame of the wrong length has -1 for both.
  int frame, block;
  const char* expected;  // a part of the expected text
};

class CheckVerdicts : public testing::TestWithParam<brokencase> {};

// Breaks a fresh flat run and compares every part of the reported problem. The expected text is
// matched by a fragment, so its wording may change around that fragment.
TEST_P(CheckVerdicts, NameTheFirstProblem) {
  const brokencase& c = GetParam();
  codedrun run = flatrun();
  c.breakfiles(run.stream, run.keyframe, run.sizes);
  const checkresult result = checkrun(run.files());
  // Must stop the test when no problem is found, since the next line dereferences it.
  ASSERT_TRUE(result.problem);
  const runproblem& p = *result.problem;
  EXPECT_EQ(p.file, c.file);
  EXPECT_EQ(p.offset, c.offset);
  EXPECT_EQ(p.frame, c.frame);
  EXPECT_EQ(p.block, c.block);
  EXPECT_NE(p.expected.find(c.expected), std::string::npos) << p.expected;
  EXPECT_EQ(describe(p).find('\n'), std::string::npos);
  // The decoder must refuse the same files, though only the presence of a problem is compared
  // here, not its place.
  EXPECT_TRUE(decoderun(run.files()).problem);
}

// Overwrites bytes without lengthening the file; at() throws if a case's offset runs past the end,
// so a wrong offset cannot go unnoticed.
void setbytes(bytes& b, std::size_t at, std::initializer_list<std::uint8_t> values) {
  for (std::uint8_t v : values) b.at(at++) = v;
}

// For a file cut short, the offset is its new length: blockoffset(6, 7) is 36 * 5 + 7 = 187, the
// first byte missing. An empty block is four 0 flags and four padding bits, so 0x01 breaks the
// padding, while 0x80 flags the first 16 x 16 square and leaves its quadrants empty. The literal
// case needs 18 bits; its last two zeros come from the next block's byte. Size entries are two
// bytes, low byte first, with frame k at 2 (k - 1): a high byte of 1 turns 36 into 292.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, CheckVerdicts,
    testing::Values(
        brokencase{"EmptyKeyFrame", [](bytes&, bytes& k, bytes&) { k.clear(); }, KEYFRAMEFILE, 0, -1, -1,
                   "expected 36864 bytes"},
        brokencase{"ShortKeyFrame", [](bytes&, bytes& k, bytes&) { k.resize(100); }, KEYFRAMEFILE, 100, -1, -1,
                   "after 100"},
        brokencase{"LongKeyFrame", [](bytes&, bytes& k, bytes&) { k.push_back(0); }, KEYFRAMEFILE, KEYFRAMEBYTES,
                   -1, -1, "expected the end of the file after 36864 bytes, found 1 more"},
        brokencase{"ShortSizeFile", [](bytes&, bytes&, bytes& s) { s.pop_back(); }, SIZEFILE, 85, -1, -1,
                   "expected 86 bytes"},
        brokencase{"LongSizeFile", [](bytes&, bytes&, bytes& s) { s.push_back(36); }, SIZEFILE, 86, -1, -1,
                   "expected the end of the file after 86 bytes"},
        brokencase{"EmptyStream", [](bytes& st, bytes&, bytes&) { st.clear(); }, STREAMFILE, 0, 1, 0,
                   "found the end of the file"},
        brokencase{"StreamCutInFrame6", [](bytes& st, bytes&, bytes&) { st.resize(blockoffset(6, 7)); }, STREAMFILE,
                   blockoffset(6, 7), 6, 7, "expected more of the block's code"},
        brokencase{"StreamCutBeforeLastBlock", [](bytes& st, bytes&, bytes&) { st.pop_back(); }, STREAMFILE,
                   blockoffset(CODEDFRAMES, 35), CODEDFRAMES, 35, "expected more"},
        brokencase{"StreamWithAByteMore", [](bytes& st, bytes&, bytes&) { st.push_back(0); }, STREAMFILE,
                   blockoffset(CODEDFRAMES + 1, 0), -1, -1,
                   "expected the end of the file after coded frame 43, found 1 more"},
        brokencase{"PaddingNotZero", [](bytes& st, bytes&, bytes&) { setbytes(st, blockoffset(3, 2), {0x01}); },
                   STREAMFILE, blockoffset(3, 2), 3, 2, "expected 4 padding bits of 0 after the block, found 0x01"},
        brokencase{"SquareFlaggedButEmpty",
                   [](bytes& st, bytes&, bytes&) { setbytes(st, blockoffset(2, 5), {0x80}); }, STREAMFILE,
                   blockoffset(2, 5), 2, 5, "expected a non-empty quadrant in the 16 x 16 square at (160, 0)"},
        // Flags 1 down to the top-left pixel, then the literal escape 0 0 000
        // and 5 in 8 bits (1 0 1 0 0 0 0 0): 11111000 00101000.
        brokencase{"LiteralWithAShortCode",
                   [](bytes& st, bytes&, bytes&) { setbytes(st, blockoffset(2, 0), {0xF8, 0x28}); }, STREAMFILE,
                   blockoffset(2, 0), 2, 0, "expected a literal leaf of 10 to 247, found 5"},
        brokencase{"SizeEntryWrong", [](bytes&, bytes&, bytes& s) { s[2 * 9] = 37; }, SIZEFILE, 18, 10, -1,
                   "expected 36, the length of coded frame 10, found 37"},
        brokencase{"SizeEntryHighByte", [](bytes&, bytes&, bytes& s) { s[2 * (CODEDFRAMES - 1) + 1] = 1; }, SIZEFILE,
                   2 * (CODEDFRAMES - 1), CODEDFRAMES, -1, "found 292"}),
    [](const testing::TestParamInfo<brokencase>& info) { return std::string(info.param.name); });

// The key frame and size file have their correct lengths, so the refusal has to come from the
// contents or from the stream. The stream has fewer than 5000 bytes and may be empty. Which
// problem is found does not matter.
TEST(BadInput, RandomFilesAreRejected) {
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    bytes stream(pixelnoise(seed, 1, 2) % 5000), keyframe(KEYFRAMEBYTES), sizes(SIZEFILEBYTES);
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(pixelnoise(seed, 3, i));
    for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = static_cast<std::uint8_t>(pixelnoise(seed, 4, i));
    EXPECT_TRUE(decoderun({stream, keyframe, sizes}).problem) << seed;
  }
}

}  // namespace
}  // namespace zoomqt
