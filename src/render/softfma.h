// The fused multiply-add a * b + c of IEEE binary64, rounded once to
// nearest, ties to even, in integer arithmetic: for the portable kernel
// where the C library's fma cannot be trusted. MinGW-w64's rounds twice,
// through the x87 unit: of 2,000,000 TwoProd tails fma(x, y, -fl(x*y)) for x
// and y in [0.5, 2), 157,930 came out wrong (under wine), and the exact
// step's proof needs each one exact.
//
// Each finite operand is m 2^e with an integer m below 2^53 (a subnormal's
// exponent field read as 1). The product's integer is below 2^106; both
// terms are shifted to put their top bit at bit 124 of a 128-bit integer,
// the smaller shifted right to the larger's exponent with every bit it
// loses or-ed into its lowest bit (a sticky bit, at least 70 bits below
// where the sum is rounded, as far as no cancellation can bring it: a shift
// of 2 or more leaves the sum's top bit at 123 or above). The sum or
// difference is then exact but for that bit, and is rounded to the 53 bits,
// or to the subnormal grid 2^-1074, that the result keeps; the rounded
// integer, below 2^54, times a power of two is exact in a double, or
// overflows to infinity as rounding to nearest does. An exactly zero sum is
// +0, and a zero product keeps IEEE's rules for the signs of zeros (the
// product is then exact and a * b + c one rounding). An infinite or NaN
// factor takes the same rules through a * b + c; an infinite or NaN c with
// finite factors is the result.
#pragma once

#include <cstdint>

#if !defined(__SIZEOF_INT128__)
#error "render/softfma.h needs a 128-bit integer type"
#endif

namespace zoomqt {
// Internal linkage: compiled under different instruction sets in different
// files (see render/exactstep.h).
namespace {
namespace softfma {

using wide = unsigned __int128;

struct term {
  bool negative;
  wide m;  // the value is m 2^e
  int e;
};

inline int topbit(wide m) {
  const auto high = static_cast<std::uint64_t>(m >> 64), low = static_cast<std::uint64_t>(m);
  return high != 0 ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(low);
}

inline term split(double d) {
  const auto bits = __builtin_bit_cast(std::uint64_t, d);
  const int field = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  return {(bits >> 63) != 0, field == 0 ? fraction : fraction | std::uint64_t{1} << 52, (field == 0 ? 1 : field) - 1075};
}

// m 2^e, m > 0, rounded to the nearest double, ties to even.
inline double rounded(bool negative, wide m, int e) {
  const int top = topbit(m) + e;                            // the value is in [2^top, 2^(top+1))
  const int last = top - 52 > -1074 ? top - 52 : -1074;     // the weight 2^last of the last bit kept
  const int drop = last - e;                                // low bits of m rounded off
  std::uint64_t q = 0;
  if (drop <= 0) {
    q = static_cast<std::uint64_t>(m << -drop);
  } else if (drop < 128) {
    q = static_cast<std::uint64_t>(m >> drop);
    const wide rest = m & ((wide{1} << drop) - 1), half = wide{1} << (drop - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }  // else m 2^e < 2^(last - 2): below half the least subnormal, 0
  const double magnitude = __builtin_ldexp(static_cast<double>(q), last);
  return negative ? -magnitude : magnitude;
}

inline double fma(double a, double b, double c) {
  if (!__builtin_isfinite(a) || !__builtin_isfinite(b) || a == 0 || b == 0) return a * b + c;
  if (!__builtin_isfinite(c)) return c;  // the finite product does not count
  const term x = split(a), y = split(b);
  term p{x.negative != y.negative, x.m * y.m, x.e + y.e};
  if (c == 0) return rounded(p.negative, p.m, p.e);
  term s = split(c);
  p.e -= 124 - topbit(p.m);
  p.m <<= 124 - topbit(p.m);
  s.e -= 124 - topbit(s.m);
  s.m <<= 124 - topbit(s.m);
  term& big = p.e > s.e || (p.e == s.e && p.m >= s.m) ? p : s;
  term& small = &big == &p ? s : p;
  const int shift = big.e - small.e;
  if (shift >= 127) {
    small.m = 1;
  } else if (shift > 0) {
    const bool lost = (small.m & ((wide{1} << shift) - 1)) != 0;
    small.m = small.m >> shift | (lost ? 1 : 0);
  }
  if (big.negative == small.negative) return rounded(big.negative, big.m + small.m, big.e);
  if (big.m == small.m) return 0.0;
  return rounded(big.negative, big.m - small.m, big.e);
}

}  // namespace softfma
}  // namespace
}  // namespace zoomqt
