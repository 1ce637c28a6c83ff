// Bad input made from a sound run: every truncation of its files, and
// single-bit flips of each, rejected or decoded in full without a fault.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "decoding/decoder.h"
#include "decoding/runcheck.h"
#include "testkit/codedrun.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using bytes = std::vector<std::uint8_t>;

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
      EXPECT_EQ(d.frames.size(), static_cast<std::size_t>(FRAMECOUNT));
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

}  // namespace
}  // namespace zoomqt
