// The check's verdicts on broken files, and bad input of every kind decoded
// without a fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testkit/codedrun.h"
#include "coding/codingstage.h"
#include "coding/decoder.h"
#include "coding/runcheck.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using bytes = std::vector<std::uint8_t>;

// The flat run's stream is 43 frames of 36 empty blocks, one byte each, so
// block b of frame k starts at byte 36 (k - 1) + b.
constexpr std::size_t blockoffset(int frame, int block) { return static_cast<std::size_t>(36 * (frame - 1) + block); }

struct brokencase {
  const char* name;
  std::function<void(bytes& stream, bytes& keyframe, bytes& sizes)> breakfiles;
  const char* file;
  std::size_t offset;
  int frame, block;
  const char* expected;  // a part of the expected text
};

class CheckVerdicts : public testing::TestWithParam<brokencase> {};

TEST_P(CheckVerdicts, NameTheFirstProblem) {
  const brokencase& c = GetParam();
  codedrun run = flatrun();
  c.breakfiles(run.stream, run.keyframe, run.sizes);
  const checkresult result = checkrun(run.files());
  ASSERT_TRUE(result.problem);
  const runproblem& p = *result.problem;
  EXPECT_EQ(p.file, c.file);
  EXPECT_EQ(p.offset, c.offset);
  EXPECT_EQ(p.frame, c.frame);
  EXPECT_EQ(p.block, c.block);
  EXPECT_NE(p.expected.find(c.expected), std::string::npos) << p.expected;
  EXPECT_EQ(describe(p).find('\n'), std::string::npos);
  EXPECT_TRUE(decoderun(run.files()).problem);
}

void setbytes(bytes& b, std::size_t at, std::initializer_list<std::uint8_t> values) {
  for (std::uint8_t v : values) b.at(at++) = v;
}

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
                   blockoffset(43, 35), 43, 35, "expected more"},
        brokencase{"StreamWithAByteMore", [](bytes& st, bytes&, bytes&) { st.push_back(0); }, STREAMFILE,
                   blockoffset(44, 0), -1, -1, "expected the end of the file after coded frame 43, found 1 more"},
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
        brokencase{"SizeEntryHighByte", [](bytes&, bytes&, bytes& s) { s[2 * 42 + 1] = 1; }, SIZEFILE, 84, 43, -1,
                   "found 292"}),
    [](const testing::TestParamInfo<brokencase>& info) { return std::string(info.param.name); });

TEST(CheckFigures, FlatRunHoldsEmptyFramesOf36Bytes) {
  const codedrun run = flatrun();
  EXPECT_EQ(run.stream, bytes(36 * CODEDFRAMES, 0));
  const checkresult result = checkrun(run.files());
  ASSERT_FALSE(result.problem) << describe(*result.problem);
  ASSERT_EQ(result.figures.size(), static_cast<std::size_t>(RUNFRAMES));
  EXPECT_EQ(result.figures[0].codedbytes, KEYFRAMEBYTES);
  for (int k = 1; k < RUNFRAMES; ++k) {
    EXPECT_EQ(result.figures[k].offset, blockoffset(k, 0));
    EXPECT_EQ(result.figures[k].codedbytes, 36u);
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
  for (int k = 1; k < RUNFRAMES; ++k) {
    const framefigures& f = result.figures[k];
    EXPECT_LE(f.codedbytes, 36u * 1835u);  // the largest block, 36 times
    EXPECT_EQ(f.sizeentry, f.codedbytes % 65536);
    wrapped += f.codedbytes >= 65536;
  }
  EXPECT_GT(wrapped, 0);
}

// Every truncation of a sound stream file is rejected; so is the stream cut
// into the size file's frame boundaries. Every single-bit flip in a sample
// of the stream, all of the size file and part of the key frame is either
// rejected or decoded in full.
class BadInputSweep : public testing::Test {
 protected:
  static void SetUpTestSuite() { run = new codedrun(sparserun()); }
  static void TearDownTestSuite() { delete run; }
  static codedrun* run;
};
codedrun* BadInputSweep::run = nullptr;

TEST_F(BadInputSweep, EveryTruncationOfTheStreamIsRejected) {
  ASSERT_FALSE(checkrun(run->files()).problem);
  for (std::size_t n = 0; n < run->stream.size(); ++n) {
    const bytes cut(run->stream.begin(), run->stream.begin() + static_cast<std::ptrdiff_t>(n));
    const checkresult result = checkrun({cut, run->keyframe, run->sizes});
    ASSERT_TRUE(result.problem) << "cut at " << n;
    EXPECT_LE(result.problem->offset, n);
  }
}

TEST_F(BadInputSweep, EveryTruncationOfTheOtherFilesIsRejected) {
  for (std::size_t n = 0; n < run->sizes.size(); ++n) {
    const bytes cut(run->sizes.begin(), run->sizes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_TRUE(checkrun({run->stream, run->keyframe, cut}).problem);
  }
  for (std::size_t n = 0; n < run->keyframe.size(); n += 97) {
    const bytes cut(run->keyframe.begin(), run->keyframe.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_TRUE(checkrun({run->stream, cut, run->sizes}).problem);
  }
}

void flipeach(bytes& b, std::size_t step, const std::function<void()>& decode) {
  for (std::size_t bit = 0; bit < b.size() * 8; bit += step) {
    b[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> bit % 8);
    decode();
    b[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> bit % 8);
  }
}

TEST_F(BadInputSweep, SingleBitFlipsAreRejectedOrDecoded) {
  codedrun copy = *run;
  int rejected = 0, decoded = 0;
  const auto decode = [&] {
    const decodedrun d = decoderun(copy.files());
    if (d.problem) {
      ++rejected;
      EXPECT_FALSE(describe(*d.problem).empty());
    } else {
      ++decoded;
      EXPECT_EQ(d.frames.size(), static_cast<std::size_t>(RUNFRAMES));
    }
  };
  // About 250 flips spread over the stream, an odd step so every bit position of a byte is met.
  flipeach(copy.stream, copy.stream.size() * 8 / 250 | 1, decode);
  EXPECT_GT(rejected, 0);
  const int streamdecoded = decoded;
  flipeach(copy.sizes, 1, decode);
  EXPECT_EQ(decoded, streamdecoded);  // a flipped size entry never matches its frame
  flipeach(copy.keyframe, 32771, decode);
  EXPECT_EQ(decoded, streamdecoded + static_cast<int>((copy.keyframe.size() * 8 + 32770) / 32771));  // no redundancy there
}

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
