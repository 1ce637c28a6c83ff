// Whichever form a build uses, `extended` is the x87 format: 64 bits of
// significand in every operation and a second rounding at the store. A
// build that fell back to a wider or narrower long double fails here.
#include "render/numeric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zoomqt {
namespace {

TEST(NumericModel, OperationsKeepSixtyFourBitsOfSignificand) {
  const double unit = std::ldexp(1.0, -63);  // the last place of [1, 2)
  EXPECT_EQ(todouble((extended(1.0) + unit) - 1.0), unit) << "63 bits after the point are kept";
  EXPECT_EQ(todouble((extended(1.0) + unit / 2) - 1.0), 0.0) << "the tie below them goes to even";
  EXPECT_EQ(todouble((extended(1.0) + 3 * unit / 2) - 1.0), 2 * unit) << "and up to even";
}

TEST(NumericModel, StoresRoundTheSixtyFourBitsAgain) {
  // 1 + 2^-53 + 2^-65: to 64 bits 1 + 2^-53, then a tie at 53 bits, down to
  // 1. One rounding of the exact sum would give 1 + 2^-52.
  EXPECT_EQ(todouble(extended(1.0) + std::ldexp(1.0, -53) + std::ldexp(1.0, -65)), 1.0);
  EXPECT_EQ(todouble(extended(1.0) + (std::ldexp(1.0, -53) + std::ldexp(1.0, -65))), 1.0);
}

}  // namespace
}  // namespace zoomqt
