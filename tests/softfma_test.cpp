// The software fused multiply-add (render/softfma.h) against the C
// library's on this target, where that one is rounded once (glibc): random
// operands over the whole range of exponents, products that cancel against
// c, results at ties and in the subnormal range, overflow, zeros and
// infinities, all bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#if defined(__SIZEOF_INT128__)
#include "render/softfma.h"
#endif

namespace zoomqt {
namespace {

#if defined(__SIZEOF_INT128__)
std::uint64_t fmabits(double d) { return std::isnan(d) ? 0x7FF8000000000000u : std::bit_cast<std::uint64_t>(d); }

double scaled(std::mt19937_64& g, int lo, int hi) {
  const double m = std::uniform_real_distribution<double>(1.0, 2.0)(g);
  const int e = std::uniform_int_distribution<int>(lo, hi)(g);
  return ((g() & 1) ? -1.0 : 1.0) * std::ldexp(m, e);
}

// Each source of operands, a million each.
struct fmacase {
  const char* name;
  void (*make)(std::mt19937_64&, double&, double&, double&);
};

const fmacase fmacases[] = {
    {"moderate", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, -4, 4), b = scaled(g, -4, 4), c = scaled(g, -8, 8);
     }},
    {"every exponent", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, -1074, 1023), b = scaled(g, -1074, 1023), c = scaled(g, -1074, 1023);
     }},
    {"the tail of a product", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, -600, 600), b = scaled(g, -400, 400), c = -(a * b);
     }},
    {"near cancellation", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, -30, 30), b = scaled(g, -30, 30);
       c = -std::nextafter(a * b, (g() & 1) ? 0.0 : std::numeric_limits<double>::infinity()) * (1 + 0x1p-52 * (g() % 8));
     }},
    {"c far below the product", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, -10, 10), b = scaled(g, -10, 10), c = scaled(g, -200, -40);
     }},
    {"ties of the product", [](std::mt19937_64& g, double& a, double& b, double& c) {
       // (1 + 2^-27 k)(1 + 2^-27 j) has bits down to 2^-54: at or near a midpoint
       a = 1.0 + std::ldexp(static_cast<double>(g() % 1024), -27);
       b = 1.0 + std::ldexp(static_cast<double>(g() % 1024), -27);
       c = (g() & 1) ? 0.0 : std::ldexp(static_cast<double>(g() % 5) - 2.0, -54);
     }},
    {"subnormal results", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, -560, -500), b = scaled(g, -560, -500), c = scaled(g, -1074, -1000);
     }},
    {"overflow", [](std::mt19937_64& g, double& a, double& b, double& c) {
       a = scaled(g, 500, 1023), b = scaled(g, 500, 1023), c = scaled(g, 1000, 1023);
     }},
};

TEST(SoftFma, EqualsTheLibrarysFusedMultiplyAdd) {
  for (const fmacase& fc : fmacases) {
    SCOPED_TRACE(fc.name);
    std::mt19937_64 g(std::string(fc.name).size());
    int wrong = 0;
    for (int k = 0; k < 1000000; ++k) {
      double a, b, c;
      fc.make(g, a, b, c);
      const double want = std::fma(a, b, c), got = softfma::fma(a, b, c);
      if (fmabits(got) != fmabits(want) && ++wrong <= 3)
        ADD_FAILURE() << std::hexfloat << "fma(" << a << ", " << b << ", " << c << ") = " << got << ", not " << want;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Sums within a hair of a tie, the hair far below the last bit the sum
// keeps: a b = 1 + r 2^-105 (r = 11,792,251, a = 1 + 47,453,133 2^-52, b = 1
// - 94,906,265 2^-53) added to or taken from 2^53 + 4, whose spacing is 2:
// 2^53 + 5 + r 2^-105 rounds up to 2^53 + 6, 2^53 + 3 - r 2^-105 down to
// 2^53 + 2, where the tie alone would go to the even 2^53 + 4.
TEST(SoftFma, TiesAreDecidedByTheBitsFarBelow) {
  const double a = 1.0 + 47453133.0 * 0x1p-52, b = 1.0 - 94906265.0 * 0x1p-53, c = 0x1p53 + 4.0;
  ASSERT_EQ(std::fma(a, b, -1.0), 11792251.0 * 0x1p-105);  // a b as said
  EXPECT_EQ(softfma::fma(a, b, c), 0x1p53 + 6.0);
  EXPECT_EQ(softfma::fma(-a, b, c), 0x1p53 + 2.0);
  EXPECT_EQ(softfma::fma(a, -b, -c), -(0x1p53 + 6.0));
  EXPECT_EQ(softfma::fma(b, a, -c), -(0x1p53 + 2.0));
}

TEST(SoftFma, ZerosInfinitiesAndNaNsFollowIEEE) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0x1p-1074, -0x1p-1074, 0x1p1023, -0x1p1023, inf, -inf, nan, 3.0};
  for (const double a : values)
    for (const double b : values)
      for (const double c : values) {
        double want = std::fma(a, b, c);
        // A product of two nonzero numbers too small to show, added to a
        // zero, rounds to a zero of the product's sign; Emscripten's libm
        // gives +0 there, so the sign is taken from the rule itself.
        if (want == 0 && c == 0 && a != 0 && b != 0 && std::isfinite(a) && std::isfinite(b))
          want = std::signbit(a) != std::signbit(b) ? -0.0 : 0.0;
        const double got = softfma::fma(a, b, c);
        EXPECT_EQ(fmabits(got), fmabits(want)) << std::hexfloat << "fma(" << a << ", " << b << ", " << c << ")";
      }
}
#else
TEST(SoftFma, EqualsTheLibrarysFusedMultiplyAdd) { GTEST_SKIP() << "skipped: no 128-bit integers on this target"; }
#endif

}  // namespace
}  // namespace zoomqt
