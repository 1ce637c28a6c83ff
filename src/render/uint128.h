// The 128-bit unsigned integer of the software extended format
// (render/softextended.h): the compiler's own `unsigned __int128` where the
// target has one (__SIZEOF_INT128__: 64-bit targets and WebAssembly), else
// two 64-bit halves whose product is formed from 32-bit halves (32-bit x86
// and ARM, which have no 128-bit integer type).
//
// The extended format needs only a few operations of it: the full product of
// two 64-bit significands, sums and differences, shifts by 0 to 127 places,
// the bitwise and/or, comparisons, and one step of long division (a 128-bit
// dividend whose upper half is below a normalised 64-bit divisor, so that
// the quotient is one 64-bit digit). Both forms define each of them and give
// the same 128 bits; halves128 is compiled on every target, so that where
// both exist the tests hold the two equal (wideinteger_test,
// wideinteger_differential_test).
#pragma once

#include <compare>
#include <cstdint>

namespace zoomqt::wide {

// One digit of long division: quotient and remainder.
struct digitquotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// high * 2^64 + low, each half a 64-bit integer (whose sums the compiler
// forms from 32-bit words, with carries, where the processor has no 64-bit
// ones).
class halves128 {
 public:
  constexpr halves128() = default;
  constexpr halves128(std::uint64_t low) : lo(low) {}  // NOLINT(google-explicit-constructor): as the built-in type
  constexpr halves128(std::uint64_t high, std::uint64_t low) : hi(high), lo(low) {}

  constexpr std::uint64_t high() const { return hi; }
  constexpr std::uint64_t low() const { return lo; }
  // The low 64 bits, as the built-in type's conversion.
  constexpr explicit operator std::uint64_t() const { return lo; }

  friend constexpr halves128 operator+(halves128 a, halves128 b) {
    const std::uint64_t low = a.lo + b.lo;
    return {a.hi + b.hi + (low < a.lo ? 1u : 0u), low};
  }
  friend constexpr halves128 operator-(halves128 a, halves128 b) {
    return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
  }
  // Shifts by 0 to 127 places; the bits shifted out are lost.
  friend constexpr halves128 operator<<(halves128 a, int places) {
    if (places == 0) return a;
    if (places >= 64) return {a.lo << (places - 64), 0};
    return {(a.hi << places) | (a.lo >> (64 - places)), a.lo << places};
  }
  friend constexpr halves128 operator>>(halves128 a, int places) {
    if (places == 0) return a;
    if (places >= 64) return {0, a.hi >> (places - 64)};
    return {a.hi >> places, (a.lo >> places) | (a.hi << (64 - places))};
  }
  friend constexpr halves128 operator&(halves128 a, halves128 b) { return {a.hi & b.hi, a.lo & b.lo}; }
  friend constexpr halves128 operator|(halves128 a, halves128 b) { return {a.hi | b.hi, a.lo | b.lo}; }
  // Ordered as numbers: the high halves first.
  friend constexpr bool operator==(halves128 a, halves128 b) = default;
  friend constexpr std::strong_ordering operator<=>(halves128 a, halves128 b) = default;

  constexpr halves128& operator+=(halves128 b) { return *this = *this + b; }
  constexpr halves128& operator<<=(int places) { return *this = *this << places; }
  constexpr halves128& operator>>=(int places) { return *this = *this >> places; }
  constexpr halves128& operator|=(halves128 b) { return *this = *this | b; }
  constexpr halves128& operator++() { return *this += 1; }

 private:
  // In this order, so that the defaulted comparison is the numbers'.
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

// a * b, exact: four 32 x 32 -> 64 products, their middle parts summed
// with the carries they make into the upper half.
constexpr halves128 productbyhalves(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t LOW32 = 0xffffffffu;
  const std::uint64_t a0 = a & LOW32, a1 = a >> 32, b0 = b & LOW32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & LOW32) + (p10 & LOW32);  // below 3 * 2^32
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & LOW32)};
}

// (high * 2^64 + low) / divisor for high < divisor, divisor with its bit 63
// set: two digits of long division in base 2^32, each estimated from the
// divisor's upper 32 bits and corrected at most twice (Knuth's algorithm D,
// in the form of Hacker's Delight's divlu).
constexpr digitquotient dividebyhalves(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  constexpr std::uint64_t BASE = std::uint64_t(1) << 32;
  const std::uint64_t d1 = divisor >> 32, d0 = divisor & (BASE - 1);
  const std::uint64_t n1 = low >> 32, n0 = low & (BASE - 1);
  // One digit of (top * 2^32 + next) / divisor, top < divisor; the new top.
  const auto digit = [&](std::uint64_t top, std::uint64_t next, std::uint64_t& rest) {
    std::uint64_t q = top / d1, r = top - q * d1;
    while (q >= BASE || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if (r >= BASE) break;
    }
    rest = (top << 32) + next - q * divisor;  // exact mod 2^64: the true value is below divisor
    return q;
  };
  std::uint64_t middle = 0, remainder = 0;
  const std::uint64_t q1 = digit(high, n1, middle);
  const std::uint64_t q0 = digit(middle, n0, remainder);
  return {(q1 << 32) | q0, remainder};
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 native128;

constexpr native128 productnative(std::uint64_t a, std::uint64_t b) { return native128(a) * b; }

constexpr digitquotient dividenative(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  const native128 dividend = (native128(high) << 64) | low;
  return {static_cast<std::uint64_t>(dividend / divisor), static_cast<std::uint64_t>(dividend % divisor)};
}
#endif

// The form this target uses.
#if defined(__SIZEOF_INT128__)
using uint128 = native128;
constexpr uint128 product(std::uint64_t a, std::uint64_t b) { return productnative(a, b); }
constexpr digitquotient divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  return dividenative(high, low, divisor);
}
inline constexpr const char* WIDEFORM = "unsigned __int128";
#else
using uint128 = halves128;
constexpr uint128 product(std::uint64_t a, std::uint64_t b) { return productbyhalves(a, b); }
constexpr digitquotient divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  return dividebyhalves(high, low, divisor);
}
inline constexpr const char* WIDEFORM = "64-bit halves";
#endif

}  // namespace zoomqt::wide
