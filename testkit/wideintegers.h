// The two forms of the software extended format's 128-bit integers
// (render/uint128.h) side by side: operands shaped to reach the edges of
// the halves (carries, borrows, shifts across the middle, quotient digits
// that need correcting), and each operation done in both forms. Where the
// compiler has no 128-bit integer only halves128 exists, and there is
// nothing to compare it with.
#pragma once

#include <cstdint>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/uint128.h"

namespace zoomqt::testkit {

// Operands for the operations: 64-bit words of every width, edges of the
// words, and their 128-bit pairs.
struct wideoperands {
  std::mt19937_64 rng;
  explicit wideoperands(std::uint64_t seed) : rng(seed) {}

  std::uint64_t word() {
    constexpr std::uint64_t ALL = ~std::uint64_t(0);
    switch (rng() % 8) {
      case 0: {  // an edge: 0, 1, 2^31, 2^32 - 1, 2^32, 2^63, all ones, and their neighbours
        const std::uint64_t edges[] = {0, 1, std::uint64_t(1) << 31, 0xffffffffu, std::uint64_t(1) << 32,
                                       std::uint64_t(1) << 63, ALL, ALL << 32, 0x8000000080000000u};
        return edges[rng() % std::size(edges)] + (rng() % 3) - 1;
      }
      case 1:  // a run of ones in the middle: carries between the 32-bit halves
        return (ALL >> (rng() % 64)) << (rng() % 32);
      default:  // any width
        return rng() >> (rng() % 64);
    }
  }
  std::uint64_t normalised() { return word() | (std::uint64_t(1) << 63); }
  // 0 to 127 places, a quarter of them at the edges of the 32-bit words.
  int places() {
    constexpr int EDGES[] = {0, 1, 31, 32, 33, 63, 64, 65, 95, 96, 97, 126, 127};
    return rng() % 4 == 0 ? EDGES[rng() % std::size(EDGES)] : static_cast<int>(rng() % 128);
  }
};

#if defined(__SIZEOF_INT128__)

inline wide::native128 native(wide::halves128 h) { return (wide::native128(h.high()) << 64) | h.low(); }
inline bool same(wide::halves128 h, wide::native128 n) { return native(h) == n; }

inline std::string hex(wide::native128 n) {
  std::ostringstream out;
  out << "0x" << std::hex << static_cast<std::uint64_t>(n >> 64) << '_' << static_cast<std::uint64_t>(n);
  return out.str();
}

// One operation on operands from o, in both forms; false with the operands
// in *why where they differ.
struct wideoperation {
  const char* name;
  bool (*check)(wideoperands& o, std::string& why);
};

inline void PrintTo(const wideoperation& op, std::ostream* out) { *out << op.name; }

inline std::vector<wideoperation> wideoperations() {
  using wide::halves128;
  using wide::native128;
  return {
      {"product",
       [](wideoperands& o, std::string& why) {
         const std::uint64_t a = o.word(), b = o.word();
         if (same(wide::productbyhalves(a, b), wide::productnative(a, b))) return true;
         why = hex(a) + " * " + hex(b);
         return false;
       }},
      {"quotient",
       [](wideoperands& o, std::string& why) {
         const std::uint64_t d = o.normalised(), low = o.word();
         std::uint64_t high = o.word() % d;
         if (o.rng() % 4 == 0) high = d - 1 - o.rng() % 2;  // the largest quotient digits
         const wide::digitquotient h = wide::dividebyhalves(high, low, d), n = wide::dividenative(high, low, d);
         if (h.quotient == n.quotient && h.remainder == n.remainder) return true;
         why = hex((native128(high) << 64) | low) + " / " + hex(d);
         return false;
       }},
      {"sum and difference",
       [](wideoperands& o, std::string& why) {
         const halves128 a(o.word(), o.word()), b(o.word(), o.word());
         if (same(a + b, native(a) + native(b)) && same(a - b, native(a) - native(b))) return true;
         why = hex(native(a)) + " and " + hex(native(b));
         return false;
       }},
      {"shifts",
       [](wideoperands& o, std::string& why) {
         const halves128 a(o.word(), o.word());
         const int k = o.places();
         if (same(a << k, native(a) << k) && same(a >> k, native(a) >> k)) return true;
         why = hex(native(a)) + " by " + std::to_string(k);
         return false;
       }},
      {"bitwise and comparison",
       [](wideoperands& o, std::string& why) {
         const halves128 a(o.word(), o.word());
         halves128 b(o.word(), o.word());
         if (o.rng() % 4 == 0) b = halves128(a.high(), b.low());  // equal high halves
         if (o.rng() % 8 == 0) b = a;
         const native128 x = native(a), y = native(b);
         const bool ok = same(a & b, x & y) && same(a | b, x | y) && (a == b) == (x == y) && (a < b) == (x < y) &&
                         (a > b) == (x > y) && (a <= b) == (x <= y) && (a != b) == (x != y);
         if (!ok) why = hex(x) + " and " + hex(y);
         return ok;
       }},
  };
}

#endif

}  // namespace zoomqt::testkit
