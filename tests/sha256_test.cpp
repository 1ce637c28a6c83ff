// The SHA-256 that --verify computes, on the standard's own examples (FIPS
// 180-4 and its long message) and at every padding edge of a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/sha256.h"

namespace zoomqt {
namespace {

std::vector<std::uint8_t> bytesof(const std::string& text) { return {text.begin(), text.end()}; }

struct sumcase {
  std::string message;
  const char* sha256;
};

TEST(Sha256, GivesTheStandardsSums) {
  const sumcase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const sumcase& c : cases) EXPECT_EQ(sha256hex(bytesof(c.message)), c.sha256) << c.message.substr(0, 20);
}

// Messages of 55, 56, 63, 64 and 65 bytes put the length and the padding on
// either side of a block's end; each must give a sum of its own.
TEST(Sha256, EachLengthAroundABlocksEndGivesItsOwnSum) {
  std::vector<std::string> sums;
  for (const std::size_t length : {55, 56, 57, 63, 64, 65, 119, 120}) {
    const std::string sum = sha256hex(std::vector<std::uint8_t>(length, 0x61));
    EXPECT_EQ(sum.size(), 64u);
    for (const std::string& other : sums) EXPECT_NE(sum, other) << length;
    sums.push_back(sum);
  }
}

}  // namespace
}  // namespace zoomqt
