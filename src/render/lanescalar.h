// One lane of doubles: the portable form of the lane operations the exact
// fast iteration is written in (render/exactstep.h). std::fma is the fused
// multiply-add of the C library: exact on every target, a single instruction
// where the translation unit may use one.
#pragma once

#include <cmath>
#include <cstdint>

namespace zoomqt {
// Internal linkage: this header is compiled under different instruction sets
// in different files, and their copies must never be merged.
namespace {
namespace lanes {

struct scalar {
  static constexpr int WIDTH = 1;
  using real = double;
  using mask = unsigned;  // 0 or 1

  static real loadu(const double* p) { return *p; }
  static void storeu(double* p, real a) { *p = a; }

  static real fms(real a, real b, real c) { return std::fma(a, b, -c); }  // a * b - c, one rounding
  static real fma(real a, real b, real c) { return std::fma(a, b, c); }   // a * b + c, one rounding
  // 2^floor(log2 |a|) for a normal a, 0 for 0.
  static real binade(real a) {
    return __builtin_bit_cast(double, __builtin_bit_cast(std::uint64_t, a) & 0x7FF0000000000000u);
  }
  static real abs(real a) { return std::fabs(a); }
  static real min(real a, real b) { return a < b ? a : b; }
  static real max(real a, real b) { return a < b ? b : a; }
  static mask less(real a, real b) { return a < b ? 1u : 0u; }
  static mask equal(real a, real b) { return a == b ? 1u : 0u; }
  static mask notequal(real a, real b) { return a != b ? 1u : 0u; }  // true for NaN
  static mask andnotless(mask m, real a, real b) { return a < b ? 0u : m; }  // m and not a < b (NaN: m)
  static mask invert(mask m) { return m ^ 1u; }
  static real select(mask m, real a, real b) { return m != 0 ? a : b; }
  static bool any(mask m) { return m != 0; }
  static unsigned bits(mask m) { return m; }
};

}  // namespace lanes
}  // namespace
}  // namespace zoomqt
