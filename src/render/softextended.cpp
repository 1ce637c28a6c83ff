// The rare cases of the extended format: results outside its normal range,
// zeros, infinities and NaNs, stores outside the normal doubles, division.
#include "render/softextended.h"

#include <limits>

namespace zoomqt {

using wide::uint128;

namespace {

constexpr int SIGNIFICANDBITS = 64;
constexpr int DOUBLEBITS = 53;
constexpr std::int32_t DOUBLEMINEXPONENT = -1022;
constexpr std::int32_t DOUBLEMAXEXPONENT = 1023;
constexpr int DOUBLEFRACTIONBITS = 52;
constexpr std::uint64_t DOUBLEINFINITY = std::uint64_t(0x7ff) << DOUBLEFRACTIONBITS;

// A magnitude m * 2^(e - 127) with bit 127 of m set, rounded to `bits`
// significant bits (at most 64; fewer for denormal results, and 0 or less
// when the value lies below the smallest unit). The result is normalised
// again: a carry out of the kept bits moves it into the next binade.
struct rounded {
  std::uint64_t sig;  // 0 when the value rounded to zero
  std::int32_t exp;
};

rounded roundnearesteven(uint128 m, std::int32_t e, int bits) {
  const uint128 top = uint128(1) << 127;
  if (bits < 0) return {0, e};
  if (bits == 0) {
    // The unit is 2^(e + 1): m above half of it rounds up, the tie to 0.
    return m > top ? rounded{std::uint64_t(1) << 63, e + 1} : rounded{0, e};
  }
  const int drop = 128 - bits;  // 64 to 127
  uint128 keep = m >> drop;
  const uint128 rest = m & ((uint128(1) << drop) - 1);
  const uint128 half = uint128(1) << (drop - 1);
  if (rest > half || (rest == half && (keep & 1) != 0)) ++keep;
  if ((keep >> bits) != 0) {  // all ones rounded up: 2^bits
    keep >>= 1;
    ++e;
  }
  return {static_cast<std::uint64_t>(keep) << (SIGNIFICANDBITS - bits), e};
}

// How many significant bits a result with leading exponent e keeps in a
// format whose normal range starts at 2^minexponent, with `bits` bits there.
int precisionat(std::int32_t e, std::int32_t minexponent, int bits) {
  if (e >= minexponent) return bits;
  const std::int64_t reduced = std::int64_t(bits) - (std::int64_t(minexponent) - e);
  return reduced < 0 ? -1 : static_cast<int>(reduced);
}

}  // namespace

softextended softextended::fromexactanywhere(bool negative, std::uint64_t high, std::uint64_t low,
                                             std::int64_t e) {
  softextended x;
  x.sign = negative;
  if (high == 0 && low == 0) return x;
  const int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
  const uint128 m = ((uint128(high) << 64) | low) << shift;
  e -= shift;
  if (e >= MINEXPONENT && e <= MAXEXPONENT) {
    return fromexact(negative, static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m), e);
  }
  if (e > MAXEXPONENT) return infinity(negative);
  // A denormal result, with fewer significant bits, or zero.
  if (e < std::int64_t(MINEXPONENT) - 2 * SIGNIFICANDBITS) return x;  // far below the smallest denormal
  const auto exponent = static_cast<std::int32_t>(e);
  const rounded r = roundnearesteven(m, exponent, precisionat(exponent, MINEXPONENT, SIGNIFICANDBITS));
  if (r.sig == 0) return x;
  x.sig = r.sig;
  x.exp = r.exp;  // at most 2^-16382, still finite
  x.what = kind::finite;
  return x;
}

softextended softextended::fromparts(bool negative, std::int32_t exponent, std::uint64_t significand) {
  return fromexactanywhere(negative, significand, 0, exponent);
}

softextended softextended::infinity(bool negative) {
  softextended x;
  x.sign = negative;
  x.what = kind::infinite;
  return x;
}

softextended softextended::quietnan() {
  softextended x;
  x.what = kind::nan;
  return x;
}

softextended softextended::sumofspecials(softextended a, softextended b) {
  if (a.what == kind::nan || b.what == kind::nan) return quietnan();
  if (a.what == kind::infinite || b.what == kind::infinite) {
    if (a.what == kind::infinite && b.what == kind::infinite && a.sign != b.sign) return quietnan();
    return a.what == kind::infinite ? a : b;
  }
  if (a.what == kind::zero && b.what == kind::zero) return fromparts(a.sign && b.sign, 0, 0);
  return a.what == kind::zero ? b : a;
}

softextended softextended::productofspecials(softextended a, softextended b) {
  const bool sign = a.sign != b.sign;
  if (a.what == kind::nan || b.what == kind::nan) return quietnan();
  if (a.what == kind::infinite || b.what == kind::infinite) {
    if (a.what == kind::zero || b.what == kind::zero) return quietnan();
    return infinity(sign);
  }
  return fromparts(sign, 0, 0);
}

softextended operator/(softextended a, softextended b) {
  using kind = softextended::kind;
  const bool sign = a.sign != b.sign;
  if (a.what == kind::nan || b.what == kind::nan) return softextended::quietnan();
  if (a.what == kind::infinite) {
    return b.what == kind::infinite ? softextended::quietnan() : softextended::infinity(sign);
  }
  if (b.what == kind::infinite) return softextended::fromparts(sign, 0, 0);
  if (b.what == kind::zero) {
    return a.what == kind::zero ? softextended::quietnan() : softextended::infinity(sign);
  }
  if (a.what == kind::zero) return softextended::fromparts(sign, 0, 0);
  // Long division by 64-bit digits: q = sig_a * 2^128 / sig_b lies in
  // (2^127, 2^129), its top bit set when sig_a >= sig_b; then two digits,
  // and whatever remains as a sticky bit.
  const bool topbit = a.sig >= b.sig;
  const wide::digitquotient first = wide::divide(topbit ? a.sig - b.sig : a.sig, 0, b.sig);
  const wide::digitquotient second = wide::divide(first.remainder, 0, b.sig);
  // Keep 128 bits: with the top bit, the lowest digit bit joins the sticky one.
  uint128 m = topbit ? (uint128(1) << 127) | (uint128(first.quotient) << 63) | (second.quotient >> 1) |
                           (second.quotient & 1)
                     : (uint128(first.quotient) << 64) | second.quotient;
  if (second.remainder != 0) m |= 1;
  // value = q * 2^(e_a - e_b - 128), q = m (or 2m with the top bit).
  return softextended::fromexactanywhere(sign, static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m),
                                         std::int64_t(a.exp) - b.exp - 1 + (topbit ? 1 : 0));
}

double softextendedinternal::todoublewide(softextended w) {
  using kind = softextended::kind;
  switch (w.category()) {
    case kind::nan:
      return std::numeric_limits<double>::quiet_NaN();
    case kind::infinite:
      return w.negative() ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    case kind::zero:
      return w.negative() ? -0.0 : 0.0;
    case kind::finite:
      break;
  }
  const rounded r = roundnearesteven(uint128(w.significand()) << 64, w.exponent(),
                                     precisionat(w.exponent(), DOUBLEMINEXPONENT, DOUBLEBITS));
  std::uint64_t bits = w.negative() ? std::uint64_t(1) << 63 : 0;
  if (r.sig == 0) {
    // rounded to zero
  } else if (r.exp > DOUBLEMAXEXPONENT) {
    bits |= DOUBLEINFINITY;
  } else if (r.exp >= DOUBLEMINEXPONENT) {  // rounded up to the smallest normal double
    bits |= std::uint64_t(r.exp + 1023) << DOUBLEFRACTIONBITS;
  } else {  // subnormal: the value in units of 2^-1074
    bits |= r.sig >> (63 - (r.exp - (DOUBLEMINEXPONENT - DOUBLEFRACTIONBITS)));
  }
  return std::bit_cast<double>(bits);
}

}  // namespace zoomqt
