// The software extended format on its own, on every platform: each expected
// value follows from the format's definition (64-bit significand, ties to
// even, then 53 bits for a double), worked out in the comment of its case.
#include "render/softextended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zoomqt {
namespace {

constexpr std::uint64_t TOP = std::uint64_t(1) << 63;
constexpr std::uint64_t ALLONES = ~std::uint64_t(0);

// 2^e exactly, as a double (e within the double range).
double power2(int e) { return std::ldexp(1.0, e); }

// Same value and same sign of zero.
void expectsame(softextended expected, softextended actual, const std::string& what) {
  EXPECT_EQ(expected.category(), actual.category()) << what;
  EXPECT_EQ(expected.negative(), actual.negative()) << what;
  if (expected.category() == softextended::kind::finite) {
    EXPECT_EQ(expected.exponent(), actual.exponent()) << what;
    EXPECT_EQ(expected.significand(), actual.significand()) << what;
  }
}

void expectbits(double expected, double actual, const std::string& what) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
      << what << ": expected " << expected << ", got " << actual;
}

TEST(SoftExtendedDouble, EveryKindOfDoubleEntersExactlyAndComesBack) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -2.5,
                          10.0,
                          192.0,
                          0.1,
                          -0.82226457050119,
                          0.17599715464079,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min() * 12345,
                          std::nextafter(std::numeric_limits<double>::min(), 0.0),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (const double d : cases) expectbits(d, todouble(softextended(d)), "round trip of " + std::to_string(d));
  EXPECT_TRUE(std::isnan(todouble(softextended(std::numeric_limits<double>::quiet_NaN()))));
}

TEST(SoftExtendedDouble, ValuesAreNormalisedWithTheLeadingBitExplicit) {
  // 1.0 = 2^63 * 2^(0 - 63); 3.0 = 0xC000... * 2^(1 - 63).
  const softextended one(1.0), three(3.0), tiny(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(one.significand(), TOP);
  EXPECT_EQ(one.exponent(), 0);
  EXPECT_EQ(three.significand(), TOP | (TOP >> 1));
  EXPECT_EQ(three.exponent(), 1);
  EXPECT_EQ(tiny.significand(), TOP);  // 2^-1074
  EXPECT_EQ(tiny.exponent(), -1074);
}

// Sums whose exact value needs 65 or more bits: the unit in the last place
// of a value in [1, 2) is 2^-63, so 2^-64 is half of it.
struct roundingcase {
  const char* name;
  softextended a, b;
  softextended expected;
};

void PrintTo(const roundingcase& c, std::ostream* out) { *out << c.name; }

class SoftExtendedRounding : public testing::TestWithParam<roundingcase> {};

TEST_P(SoftExtendedRounding, SumIsRoundedOnceToNearestEven) {
  const roundingcase& c = GetParam();
  expectsame(c.expected, c.a + c.b, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Ties, SoftExtendedRounding,
    testing::Values(
        // 1 + 2^-64: halfway between 1 and 1 + 2^-63; 1 is even.
        roundingcase{"tie down to even", 1.0, power2(-64), 1.0},
        // 1 + 3 * 2^-64 = (1 + 2^-63) + 2^-64: the lower neighbour is odd.
        roundingcase{"tie up to even", 1.0, 3 * power2(-64), softextended::fromparts(false, 0, TOP | 2)},
        // Just above the half: up.
        roundingcase{"above half", 1.0, power2(-64) + power2(-100), softextended::fromparts(false, 0, TOP | 1)},
        // Just below the half: down.
        roundingcase{"below half", 1.0, power2(-64) - power2(-100), 1.0},
        // (2 - 2^-63) + 2^-64: all ones is odd, the tie carries into 2.
        roundingcase{"carry into the next binade", softextended::fromparts(false, 0, ALLONES), power2(-64), 2.0},
        // Below 2 the unit is 2^-63, and 2 - 2^-63 (all ones) is odd.
        roundingcase{"tie below the binade goes up to 2", 2.0, -power2(-64), 2.0},
        roundingcase{"exact below the binade", 2.0, -power2(-63), softextended::fromparts(false, 0, ALLONES)},
        // 2 - 3 * 2^-65 is three quarters of a unit below 2.
        roundingcase{"borrow rounds into the lower binade", 2.0, -3 * power2(-65),
                     softextended::fromparts(false, 0, ALLONES)},
        // A far smaller operand only decides the direction: 1 - 2^-200
        // rounds back to 1.
        roundingcase{"far smaller operand", 1.0, -power2(-200), 1.0},
        roundingcase{"cancellation is exact", 1.0 + power2(-52), -1.0, power2(-52)},
        roundingcase{"x - x is +0", -0.75, 0.75, 0.0},
        roundingcase{"-0 + -0 is -0", -0.0, -0.0, -0.0},
        roundingcase{"+0 + -0 is +0", 0.0, -0.0, 0.0}),
    [](const testing::TestParamInfo<roundingcase>& info) { return "case" + std::to_string(info.index); });

TEST(SoftExtendedProduct, ProductsAreRoundedToSixtyFourBits) {
  // (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: the 2^-64 is a tie, 1 + 2^-31 even.
  const double near1 = 1.0 + power2(-32);
  expectsame(softextended(1.0 + power2(-31)), softextended(near1) * near1, "tie to even");
  // (1 + 2^-32)(1 + 3 * 2^-32) = 1 + 2^-30 + 3 * 2^-64: 3 * 2^-64 is 2^-63 + 2^-64,
  // a tie above an odd last bit: up to 1 + 2^-30 + 2^-62.
  expectsame(softextended::fromparts(false, 0, TOP | (std::uint64_t(1) << 33) | 2),
             softextended(near1) * (1.0 + 3 * power2(-32)), "tie up to even");
  // (2^53 - 1)^2 = 2^106 - 2^54 + 1 needs 106 bits; of the 42 below the top
  // 64 only the last is set, far under half: down to 2^106 - 2^54.
  const double big = power2(53) - 1;
  expectsame(softextended(power2(106) - power2(54)), softextended(big) * big, "rounded down");
  expectsame(softextended(-6.0), softextended(-2.0) * 3.0, "sign");
  expectsame(softextended(-0.0), softextended(-2.0) * 0.0, "signed zero");
}

TEST(SoftExtendedQuotient, QuotientsAreRoundedToSixtyFourBits) {
  // 1/3 = 0.010101...b: significand 0xAAAA...AAAA, the bits after it 1010...,
  // above half: up to 0xAAAA...AAAB, with exponent -2.
  expectsame(softextended::fromparts(false, -2, 0xAAAAAAAAAAAAAAABu), softextended(1.0) / 3.0, "1/3");
  // 2/3: the same bits one place up, still rounded up.
  expectsame(softextended::fromparts(false, -1, 0xAAAAAAAAAAAAAAABu), softextended(2.0) / 3.0, "2/3");
  // 5 / 192 = 5/3 * 2^-6; 5/3 = 1.101010...b: 0xD555...5555 and then 0101...,
  // below half: down.
  expectsame(softextended::fromparts(false, -6, 0xD555555555555555u), softextended(5.0) / 192.0, "5/192");
  expectsame(softextended(0.75), softextended(1.5) / 2.0, "exact");
  expectsame(softextended(-0.25), softextended(1.0) / -4.0, "sign");
}

TEST(SoftExtendedDouble, StoringRoundsTheSixtyFourBitsToFiftyThree) {
  // In [1, 2) a double's unit is 2^-52, so 2^-53 is the tie.
  const softextended one = 1.0;
  expectbits(1.0, todouble(one + power2(-53)), "tie to even, down");
  expectbits(1.0 + 2 * power2(-52), todouble(softextended(1.0 + power2(-52)) + power2(-53)), "tie to even, up");
  expectbits(1.0 + power2(-52), todouble(one + (power2(-53) + power2(-63))), "above the tie");
  // Rounded twice: 1 + 2^-53 + 2^-65 rounds to 64 bits as 1 + 2^-53 (2^-65
  // is under half of 2^-63), then to 53 as a tie, down to 1; a single
  // rounding of the exact sum would give 1 + 2^-52.
  expectbits(1.0, todouble((one + power2(-53)) + power2(-65)), "double rounding");
  // Top 53 bits all ones (odd) and then a tie: carries into 2.
  expectbits(2.0, todouble(softextended::fromparts(false, 0, ALLONES << 10)),
             "carry into the next binade");
}

TEST(SoftExtendedDouble, StoringGivesSubnormalsAndInfinity) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  // 2^-1075 is half of the smallest subnormal: a tie, to 0 (even).
  expectbits(0.0, todouble(softextended(tiny) / 2.0), "half of the smallest: zero");
  // 3 * 2^-1075 lies between 2^-1074 (odd) and 2^-1073: a tie, to 2^-1073.
  expectbits(2 * tiny, todouble(softextended(tiny) * 1.5), "tie among subnormals");
  expectbits(tiny, todouble(softextended(tiny) * 0.75), "above half of the smallest");
  expectbits(-0.0, todouble(softextended(-tiny) * 0.25), "negative underflow");
  // Just below 2^-1022 but above its last subnormal by more than half a unit.
  const double min = std::numeric_limits<double>::min();
  expectbits(min, todouble(softextended(min) - tiny / 4), "rounds up into the normal range");
  const double max = std::numeric_limits<double>::max();
  expectbits(std::numeric_limits<double>::infinity(), todouble(softextended(max) * 2.0), "overflow");
  // max + half a unit (2^970) is a tie above an odd significand: infinity.
  expectbits(std::numeric_limits<double>::infinity(), todouble(softextended(max) + power2(970)), "tie overflows");
  expectbits(max, todouble(softextended(max) + power2(969)), "below the tie stays finite");
}

TEST(SoftExtendedRange, TheExtendedRangeAndItsDenormals) {
  // 2^1000 * 2^1000 = 2^2000: far beyond double, inside the extended format.
  const softextended big = softextended(power2(1000)) * power2(1000);
  EXPECT_EQ(big.category(), softextended::kind::finite);
  EXPECT_EQ(big.exponent(), 2000);
  const softextended largest = softextended::fromparts(false, 16383, ALLONES);
  EXPECT_EQ((largest * 2.0).category(), softextended::kind::infinite);
  EXPECT_EQ((largest + softextended::fromparts(false, 16383 - 64, TOP)).category(), softextended::kind::infinite)
      << "a tie above all ones overflows";
  // Below 2^-16382 a value keeps fewer bits: 2^-16383 + 2^-16446 has its
  // low bit at half of the unit 2^-16445 there, a tie: down to 2^-16383.
  const softextended denormal = softextended::fromparts(false, -16383, TOP | 1);
  expectsame(softextended::fromparts(false, -16383, TOP), denormal, "denormal rounding");
  const softextended smallest = softextended::fromparts(false, -16445, TOP);
  EXPECT_EQ((smallest / 2.0).category(), softextended::kind::zero) << "tie at the bottom goes to zero";
  expectsame(softextended::fromparts(false, -16444, TOP), smallest * 1.5, "tie at the bottom goes up to even");
}

TEST(SoftExtendedSpecials, InfinityAndNanFollowIeee) {
  const softextended inf = softextended::infinity(false), nan = softextended::quietnan();
  using kind = softextended::kind;
  EXPECT_EQ((inf - inf).category(), kind::nan);
  EXPECT_EQ((inf * 0.0).category(), kind::nan);
  EXPECT_EQ((softextended(0.0) / 0.0).category(), kind::nan);
  EXPECT_EQ((inf / inf).category(), kind::nan);
  EXPECT_EQ((nan + 1.0).category(), kind::nan);
  const softextended quotient = softextended(-1.0) / 0.0;
  EXPECT_EQ(quotient.category(), kind::infinite);
  EXPECT_TRUE(quotient.negative());
  EXPECT_EQ((inf + 1.0).category(), kind::infinite);
  expectsame(softextended(-0.0), softextended(1.0) / -inf, "1 / -inf");
}

TEST(SoftExtendedCompare, OrderFollowsTheValues) {
  const softextended nan = softextended::quietnan(), inf = softextended::infinity(false);
  const softextended justabove10 = softextended(10.0) + power2(-60);
  EXPECT_TRUE(justabove10 > softextended(10.0));
  EXPECT_FALSE(softextended(10.0) > softextended(10.0));
  EXPECT_TRUE(softextended(10.0) >= 10.0);
  EXPECT_TRUE(softextended(-3.0) < -2.0);
  EXPECT_TRUE(softextended(-3.0) < 0.5);
  EXPECT_TRUE(softextended(0.0) == -0.0);
  EXPECT_TRUE(softextended(-inf) < -std::numeric_limits<double>::max());
  EXPECT_TRUE(inf > std::numeric_limits<double>::max());
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < 1.0);
  EXPECT_FALSE(nan > 1.0);
  EXPECT_FALSE(nan <= nan);
}

}  // namespace
}  // namespace zoomqt
