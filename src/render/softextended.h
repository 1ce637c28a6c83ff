// The x87 extended format in portable integer arithmetic, for processors
// whose `long double` is some other format (ARM64, s390x and WebAssembly:
// binary128; 32-bit ARM: double).
//
// A value is a sign, a 64-bit significand with its leading bit explicit and
// a binary exponent: significand * 2^(exponent - 63), so a finite non-zero
// value lies in [2^exponent, 2^(exponent + 1)). Every operation forms the
// exact result (a 128-bit product, an aligned 128-bit sum with a sticky bit,
// a 128-bit quotient with a sticky bit) and rounds it once, to nearest with
// ties to even, as the x87 unit does at 64-bit precision. The 128-bit
// integers are the compiler's own where it has them, else pairs of 64-bit
// halves (render/uint128.h): the same bits either way.
//
// Range: the whole range of the x87 format. Results of magnitude 2^16384 or
// more overflow to infinity; results below 2^-16382 become the format's
// denormals, rounded at 2^-16445, and below half of that, zero. Exponents of
// the operands are assumed to lie in that range (every value built from
// doubles does). Zeros keep their sign as in IEEE 754; infinities and NaNs
// follow IEEE 754 (inf - inf, 0 * inf, 0 / 0 give NaN; x / 0 gives inf).
// No NaN payloads and no exception flags are kept.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

#include "render/uint128.h"

namespace zoomqt {

class softextended {
 public:
  enum class kind : std::uint8_t { zero, finite, infinite, nan };

  // Positive zero.
  constexpr softextended() = default;
  // Exact: every double, subnormals included, is a value of the format.
  // Not explicit, so that double operands mix in as with `long double`.
  softextended(double d);  // NOLINT(google-explicit-constructor)

  // The value significand * 2^(exponent - 63), rounded to the format;
  // significand need not be normalised, and 0 gives a signed zero.
  static softextended fromparts(bool negative, std::int32_t exponent, std::uint64_t significand);
  static softextended infinity(bool negative);
  static softextended quietnan();

  kind category() const { return what; }
  bool negative() const { return sign; }
  // Meaningful for finite values: normalised, bit 63 set.
  std::int32_t exponent() const { return exp; }
  std::uint64_t significand() const { return sig; }

  friend softextended operator+(softextended a, softextended b);
  friend softextended operator-(softextended a, softextended b) { return a + -b; }
  friend softextended operator*(softextended a, softextended b);
  friend softextended operator/(softextended a, softextended b);
  friend softextended operator-(softextended a) {
    a.sign = !a.sign;
    return a;
  }

  // Unordered when either side is a NaN; +0 and -0 are equal.
  friend std::partial_ordering operator<=>(softextended a, softextended b);
  friend bool operator==(softextended a, softextended b) { return (a <=> b) == 0; }

  static constexpr std::int32_t MAXEXPONENT = 16383;   // largest finite value < 2^16384
  static constexpr std::int32_t MINEXPONENT = -16382;  // smallest normal value 2^-16382

 private:
  static constexpr std::uint64_t TOP = std::uint64_t(1) << 63;

  // The value (-1)^negative * (high * 2^64 + low) * 2^(e - 127), rounded;
  // high has its bit 63 set. Normal results here, the rest in the next one.
  static softextended fromexact(bool negative, std::uint64_t high, std::uint64_t low, std::int64_t e);
  // The same for any high and low: denormal results, overflow and zero.
  static softextended fromexactanywhere(bool negative, std::uint64_t high, std::uint64_t low, std::int64_t e);
  // Sums and products with a zero, infinity or NaN operand.
  static softextended sumofspecials(softextended a, softextended b);
  static softextended productofspecials(softextended a, softextended b);

  std::uint64_t sig = 0;
  std::int32_t exp = 0;
  bool sign = false;
  kind what = kind::zero;
};

// D(w): w rounded to double, to nearest with ties to even (to a subnormal
// double, or to infinity, where the magnitude calls for it).
double todouble(softextended w);

// The operations the renderer runs in its inner loop are defined here, so
// that they are compiled into it; the rare cases are out of line.

namespace softextendedinternal {
// Stores that leave the range of normal doubles, and values not finite.
double todoublewide(softextended w);
}  // namespace softextendedinternal

inline softextended::softextended(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  sign = (bits >> 63) != 0;
  if (field == 0x7ff) {
    what = fraction != 0 ? kind::nan : kind::infinite;
  } else if (field != 0) {
    sig = (fraction << 11) | TOP;
    exp = field - 1023;
    what = kind::finite;
  } else if (fraction != 0) {  // subnormal: fraction * 2^-1074
    const int shift = std::countl_zero(fraction);
    sig = fraction << shift;
    exp = -1074 + (63 - shift);
    what = kind::finite;
  }
}

inline softextended softextended::fromexact(bool negative, std::uint64_t high, std::uint64_t low, std::int64_t e) {
  if (e < MINEXPONENT || e > MAXEXPONENT) return fromexactanywhere(negative, high, low, e);
  // low is what lies below the 64 bits: round to nearest, ties to even.
  // (Written without branches: the direction is as good as random.)
  const std::uint64_t up = static_cast<std::uint64_t>(low > TOP) | (static_cast<std::uint64_t>(low == TOP) & high);
  high += up & 1;
  if (high == 0) {  // all ones rounded up: 2^64
    high = TOP;
    if (++e > MAXEXPONENT) return infinity(negative);
  }
  softextended x;
  x.sign = negative;
  x.sig = high;
  x.exp = static_cast<std::int32_t>(e);
  x.what = kind::finite;
  return x;
}

inline softextended operator*(softextended a, softextended b) {
  using wide::uint128;
  if (a.what != softextended::kind::finite || b.what != softextended::kind::finite) {
    return softextended::productofspecials(a, b);
  }
  // sig_a * sig_b lies in [2^126, 2^128): value = product * 2^(e_a + e_b - 126).
  const uint128 product = wide::product(a.sig, b.sig);
  auto high = static_cast<std::uint64_t>(product >> 64);
  auto low = static_cast<std::uint64_t>(product);
  std::int64_t e = std::int64_t(a.exp) + b.exp + 1;
  if ((high >> 63) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --e;
  }
  return softextended::fromexact(a.sign != b.sign, high, low, e);
}

inline softextended operator+(softextended a, softextended b) {
  using wide::uint128;
  if (a.what != softextended::kind::finite || b.what != softextended::kind::finite) {
    return softextended::sumofspecials(a, b);
  }
  // Order by magnitude: big and small (selected without branches).
  const bool swapped = a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig);
  const std::int32_t bigexp = swapped ? b.exp : a.exp, smallexp = swapped ? a.exp : b.exp;
  const std::uint64_t bigsig = swapped ? b.sig : a.sig, smallsig = swapped ? a.sig : b.sig;
  const bool sign = swapped ? b.sign : a.sign;
  // Both significands below bit 127, leaving room for the carry; the
  // smaller shifted right to the larger's scale, its lost bits kept as one
  // sticky bit far below the rounding point.
  const uint128 ma = uint128(bigsig) << 63;
  uint128 mb = uint128(smallsig) << 63;
  const std::int64_t distance = std::int64_t(bigexp) - smallexp;
  if (distance >= 127) {
    mb = 1;
  } else {  // also right for distance 0, without a branch on it
    const int places = static_cast<int>(distance);
    const uint128 lost = mb & ((uint128(1) << places) - 1);
    mb = (mb >> places) | static_cast<uint128>(lost != 0);
  }
  uint128 m = a.sign == b.sign ? ma + mb : ma - mb;
  if (m == 0) return softextended();  // x - x is +0
  // value = m * 2^(e_big - 126); normalise m to bit 127.
  const auto top = static_cast<std::uint64_t>(m >> 64);
  const int shift = top != 0 ? std::countl_zero(top) : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
  m <<= shift;
  return softextended::fromexact(sign, static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m),
                                 std::int64_t(bigexp) + 1 - shift);
}

inline std::partial_ordering operator<=>(softextended a, softextended b) {
  using kind = softextended::kind;
  if (a.what == kind::nan || b.what == kind::nan) return std::partial_ordering::unordered;
  // -1, 0 or +1 for the signs, zero counting as 0.
  const int sa = a.what == kind::zero ? 0 : (a.sign ? -1 : 1);
  const int sb = b.what == kind::zero ? 0 : (b.sign ? -1 : 1);
  if (sa != sb || sa == 0) return sa <=> sb;
  // Same sign, both non-zero: compare magnitudes, infinity the largest.
  const bool ainfinite = a.what == kind::infinite, binfinite = b.what == kind::infinite;
  const std::strong_ordering bymagnitude = ainfinite != binfinite ? ainfinite <=> binfinite
                                           : a.exp != b.exp       ? a.exp <=> b.exp
                                                                  : a.sig <=> b.sig;
  return sa < 0 ? (0 <=> bymagnitude) : std::partial_ordering(bymagnitude);
}

inline double todouble(softextended w) {
  if (w.category() != softextended::kind::finite || w.exponent() < -1022 || w.exponent() > 1023) {
    return softextendedinternal::todoublewide(w);
  }
  // A normal double: 11 of the 64 bits to round off, ties to even.
  std::uint64_t keep = w.significand() >> 11;
  const std::uint64_t rest = w.significand() & 0x7ff;
  std::int32_t e = w.exponent();
  keep += (static_cast<std::uint64_t>(rest > 0x400) | (static_cast<std::uint64_t>(rest == 0x400) & keep)) & 1;
  if ((keep >> 53) != 0) {  // carry into the next binade
    keep >>= 1;
    ++e;
  }
  if (e > 1023) return softextendedinternal::todoublewide(softextended::infinity(w.negative()));
  const std::uint64_t bits = (w.negative() ? std::uint64_t(1) << 63 : 0) | (std::uint64_t(e + 1023) << 52) |
                             (keep & ((std::uint64_t(1) << 52) - 1));
  return std::bit_cast<double>(bits);
}

}  // namespace zoomqt
