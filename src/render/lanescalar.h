// One lane of doubles: the portable form of the lane operations the exact
// fast iteration is written in (render/exactstep.h). std::fma is the fused
// multiply-add of the C library: exact on every target, a single instruction
// where the translation unit may use one.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zoomqt {
// Internal linkage: this header is compiled under different instruction sets
// in different files, and their copies must never be merged.
namespace {
namespace lanes {

struct scalar {
  using real = double;
  using mask = unsigned;  // 0 or 1

  static real fms(real a, real b, real c) { return std::fma(a, b, -c); }  // a * b - c, one rounding
  static real fma(real a, real b, real c) { return std::fma(a, b, c); }   // a * b + c, one rounding
  // 2^floor(log2 |a|) for a normal a, 0 for 0.
  static real binade(real a) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) & 0x7FF0000000000000u); }
  static real abs(real a) { return std::fabs(a); }
  static real min(real a, real b) { return a < b ? a : b; }
  static real max(real a, real b) { return a < b ? b : a; }
  static mask less(real a, real b) { return a < b ? 1u : 0u; }
  static mask equal(real a, real b) { return a == b ? 1u : 0u; }
  static mask notequal(real a, real b) { return a != b ? 1u : 0u; }  // true for NaN
  static real select(mask m, real a, real b) { return m != 0 ? a : b; }
  static bool any(mask m) { return m != 0; }
};

}  // namespace lanes
}  // namespace
}  // namespace zoomqt
