// The 128-bit integers of the software extended format in 64-bit halves
// (render/uint128.h): exact products, quotient digits, carries, borrows and
// shifts at the edges of the halves, on every target; and, where the
// compiler has unsigned __int128, the two forms side by side on shaped
// random operands (at length in wideinteger_differential_test).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "render/uint128.h"
#include "testkit/wideintegers.h"

namespace zoomqt {
namespace {

using wide::halves128;

constexpr std::uint64_t ONES = ~std::uint64_t(0);
constexpr std::uint64_t HIGHBIT = std::uint64_t(1) << 63;

struct productcase {
  std::uint64_t a, b, high, low;
};

// The exact products, worked out in unbounded integers.
const productcase PRODUCTS[] = {
    {0, ONES, 0, 0},
    {1, ONES, 0, ONES},
    {ONES, ONES, 0xfffffffffffffffe, 1},                    // (2^64 - 1)^2 = 2^128 - 2^65 + 1
    {std::uint64_t(1) << 32, std::uint64_t(1) << 32, 1, 0},  // a carry of exactly one
    {HIGHBIT, 2, 1, 0},
    {0xffffffff, 0xffffffff, 0, 0xfffffffe00000001},      // a 32-bit product, nothing carried
    {HIGHBIT | 1, HIGHBIT | 1, 0x4000000000000001, 1},
    {0x8000000080000000, 0x8000000080000000, 0x4000000080000000, 0x4000000000000000},  // middle parts carry
    {0x123456789abcdef0, 0xfedcba9876543210, 0x121fa00ad77d7422, 0x236d88fe5618cf00},
};

TEST(HalvesProduct, IsExact) {
  for (const productcase& c : PRODUCTS) {
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      const halves128 p = wide::productbyhalves(a, b);
      EXPECT_EQ(p.high(), c.high) << std::hex << a << " * " << b;
      EXPECT_EQ(p.low(), c.low) << std::hex << a << " * " << b;
    }
  }
}

struct quotientcase {
  std::uint64_t high, low, divisor, quotient, remainder;
};

// (high * 2^64 + low) / divisor for high < divisor, divisor normalised.
const quotientcase QUOTIENTS[] = {
    {0, 0, HIGHBIT, 0, 0},
    {1, 0, HIGHBIT, 2, 0},
    {HIGHBIT - 1, ONES, HIGHBIT, ONES, HIGHBIT - 1},                       // the largest quotient
    {ONES - 1, ONES, ONES, ONES, ONES - 1},                       // the divisor's lower word all ones
    {0x7fffffff00000000, 0, HIGHBIT | 1, 0xfffffffdfffffffe, 0x200000002},  // estimates corrected
    {0xfffffffe00000000, 0xffffffff, 0xffffffff00000001, 0xfffffffefffffffe, 1},
    {0x0123456789abcdef, 0xfedcba9876543210, 0x8765432187654321, 0x0226b902248da864, 0x818b512c818b512c},
};

TEST(HalvesQuotient, IsOneDigitOfLongDivision) {
  for (const quotientcase& c : QUOTIENTS) {
    const wide::digitquotient q = wide::dividebyhalves(c.high, c.low, c.divisor);
    EXPECT_EQ(q.quotient, c.quotient) << std::hex << c.high << ':' << c.low << " / " << c.divisor;
    EXPECT_EQ(q.remainder, c.remainder) << std::hex << c.high << ':' << c.low << " / " << c.divisor;
  }
}

// The quotient and remainder rebuild the dividend, the remainder below the
// divisor: quotient * divisor + remainder, in halves, is high:low.
TEST(HalvesQuotient, RebuildsTheDividend) {
  testkit::wideoperands operands(20240917);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t d = operands.normalised(), low = operands.word(), high = operands.word() % d;
    const wide::digitquotient q = wide::dividebyhalves(high, low, d);
    ASSERT_LT(q.remainder, d);
    const halves128 back = wide::productbyhalves(q.quotient, d) + q.remainder;
    ASSERT_EQ(back, halves128(high, low)) << std::hex << high << ':' << low << " / " << d;
  }
}

TEST(HalvesSum, CarriesAndBorrowsAcrossTheHalves) {
  EXPECT_EQ(halves128(ONES) + 1, halves128(1, 0));
  EXPECT_EQ(halves128(1, 0) - 1, halves128(ONES));
  EXPECT_EQ(halves128(0) - 1, halves128(ONES, ONES));  // mod 2^128, as the built-in type
  EXPECT_EQ(halves128(ONES, ONES) + 1, halves128(0));
  EXPECT_EQ(halves128(5, 3) - halves128(2, 7), halves128(2, ONES - 3));
  halves128 n(0, ONES);
  EXPECT_EQ(++n, halves128(1, 0));
}

struct shiftcase {
  int places;
  halves128 left, right;  // of 0x0123456789abcdef_fedcba9876543210
};

const halves128 SHIFTED(0x0123456789abcdef, 0xfedcba9876543210);
const shiftcase SHIFTS[] = {
    {0, SHIFTED, SHIFTED},
    {1, {0x02468acf13579bdf, 0xfdb97530eca86420}, {0x0091a2b3c4d5e6f7, 0xff6e5d4c3b2a1908}},
    {4, {0x123456789abcdeff, 0xedcba98765432100}, {0x00123456789abcde, 0xffedcba987654321}},
    {63, {0xff6e5d4c3b2a1908, 0}, {0, 0x02468acf13579bdf}},
    {64, {0xfedcba9876543210, 0}, {0, 0x0123456789abcdef}},
    {65, {0xfdb97530eca86420, 0}, {0, 0x0091a2b3c4d5e6f7}},
    {127, {0, 0}, {0, 0}},
};

TEST(HalvesShift, MovesBitsAcrossTheMiddle) {
  for (const shiftcase& c : SHIFTS) {
    EXPECT_EQ(SHIFTED << c.places, c.left) << c.places;
    EXPECT_EQ(SHIFTED >> c.places, c.right) << c.places;
  }
  EXPECT_EQ(halves128(1) << 127, halves128(HIGHBIT, 0));
  EXPECT_EQ(halves128(ONES, ONES) >> 127, halves128(1));
  EXPECT_EQ(halves128(ONES, ONES) << 96, halves128(0xffffffff00000000, 0));
}

TEST(HalvesComparison, OrdersByTheHighHalfFirst) {
  EXPECT_LT(halves128(0, ONES), halves128(1, 0));
  EXPECT_GT(halves128(1, 0), halves128(0, ONES));
  EXPECT_LT(halves128(7, 1), halves128(7, 2));
  EXPECT_EQ(halves128(7, 2), halves128(7, 2));
  EXPECT_NE(halves128(7, 2), halves128(2, 7));
  EXPECT_EQ(halves128(HIGHBIT, 1) & halves128(ONES, 3), halves128(HIGHBIT, 1));
  EXPECT_EQ(halves128(HIGHBIT, 0) | halves128(0, 1), halves128(HIGHBIT, 1));
  EXPECT_EQ(static_cast<std::uint64_t>(halves128(9, 4)), 4u);
}

// What the software format's form is on this target.
TEST(WideForm, IsTheCompilersOwnWhereItHasOne) {
#if defined(__SIZEOF_INT128__)
  EXPECT_STREQ(wide::WIDEFORM, "unsigned __int128");
#else
  EXPECT_STREQ(wide::WIDEFORM, "64-bit halves");
#endif
}

#if defined(__SIZEOF_INT128__)
class HalvesBesideInt128 : public testing::TestWithParam<testkit::wideoperation> {};

TEST_P(HalvesBesideInt128, GiveTheSameBits) {
  testkit::wideoperands operands(7);
  std::string why;
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(GetParam().check(operands, why)) << GetParam().name << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(Operations, HalvesBesideInt128, testing::ValuesIn(testkit::wideoperations()),
                         [](const auto& info) { return "operation" + std::to_string(info.index); });
#else
TEST(HalvesBesideInt128, GiveTheSameBits) {
  GTEST_SKIP() << "skipped: this compiler has no unsigned __int128 to compare the 64-bit halves with";
}
#endif

}  // namespace
}  // namespace zoomqt
