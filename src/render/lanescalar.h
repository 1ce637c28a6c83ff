// One lane of doubles: the portable forms of the lane operations the exact
// fast iteration is written in (render/exactstep.h), with a fused
// multiply-add (lanes::scalar) or without one (lanes::splitscalar).
//
// lanes::scalar's is std::fma, the fused multiply-add of the C library: a
// single instruction where the translation unit may use one; where the
// build says the library's is not rounded once (ZOOMQT_SOFTWARE_FMA:
// MinGW-w64) and the unit has no FMA instruction, the fused multiply-add of
// render/softfma.h. Where there is no such instruction, std::fma is a
// software routine that costs many times a product; lanes::splitscalar
// offers none, and the exact step then forms its error-free products by
// splitting the factors (FUSED false: render/exactstep.h says how, and why
// every step it answers is still the model's).
#pragma once

#include <cmath>
#include <cstdint>

#if defined(ZOOMQT_SOFTWARE_FMA)
#include "render/softfma.h"
#endif

namespace zoomqt {
// Internal linkage: this header is compiled under different instruction sets
// in different files, and their copies must never be merged.
namespace {
namespace lanes {

// a * b + c, rounded once.
inline double fusedmultiplyadd(double a, double b, double c) {
#if defined(ZOOMQT_SOFTWARE_FMA) && !defined(__FMA__)
  return softfma::fma(a, b, c);
#else
  return std::fma(a, b, c);
#endif
}

// What both scalar lanes share: every operation one correctly rounded
// double operation, or exact.
struct scalarlane {
  static constexpr int WIDTH = 1;
  using real = double;
  using mask = unsigned;  // 0 or 1

  static real load(const double* p) { return *p; }
  static void store(double* p, real a) { *p = a; }
  static real loadu(const double* p) { return *p; }
  static void storeu(double* p, real a) { *p = a; }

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
  static mask andnotless(mask m, real a, real b) { return m & (a < b ? 0u : 1u); }  // m and not a < b (NaN: m)
  static mask invert(mask m) { return m ^ 1u; }
  static real select(mask m, real a, real b) { return m != 0 ? a : b; }
  static bool any(mask m) { return m != 0; }
  static unsigned bits(mask m) { return m; }
};

// One double with a fused multiply-add rounded once.
struct scalar : scalarlane {
  static constexpr bool FUSED = true;
  static real fms(real a, real b, real c) { return fusedmultiplyadd(a, b, -c); }  // a * b - c, one rounding
  static real fma(real a, real b, real c) { return fusedmultiplyadd(a, b, c); }   // a * b + c, one rounding
};

// One double without a fused multiply-add: the exact step splits products.
struct splitscalar : scalarlane {
  static constexpr bool FUSED = false;
};

}  // namespace lanes
}  // namespace
}  // namespace zoomqt
