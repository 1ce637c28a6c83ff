// Four lanes of doubles in an AVX2 register: the vector form of the lane
// operations of render/lanescalar.h, for files built with AVX2 and FMA.
#pragma once

#include <immintrin.h>

namespace zoomqt {
// Internal linkage: only files built with AVX2 and FMA include this.
namespace {
namespace lanes {

struct avx2 {
  static constexpr int WIDTH = 4;
  // The shape of the kernel's loop (render/laneloop.h): groups of vectors,
  // steps a block; the fastest measured on one core (docs/speed.md).
  static constexpr int GROUPS = 3, BLOCK = 32;
  static constexpr bool FUSED = true;  // fms and fma, each rounded once
  struct mask {
    __m256d v;
    friend mask operator|(mask a, mask b) { return {_mm256_or_pd(a.v, b.v)}; }
    friend mask operator&(mask a, mask b) { return {_mm256_and_pd(a.v, b.v)}; }
  };
  struct real {
    __m256d v;
    real() = default;
    explicit real(double d) : v(_mm256_set1_pd(d)) {}
    real(__m256d d) : v(d) {}
    friend real operator+(real a, real b) { return _mm256_add_pd(a.v, b.v); }
    friend real operator-(real a, real b) { return _mm256_sub_pd(a.v, b.v); }
    friend real operator*(real a, real b) { return _mm256_mul_pd(a.v, b.v); }
    friend real operator-(real a) { return _mm256_xor_pd(a.v, _mm256_set1_pd(-0.0)); }
  };

  static real load(const double* p) { return _mm256_load_pd(p); }
  static void store(double* p, real a) { _mm256_store_pd(p, a.v); }
  static real loadu(const double* p) { return _mm256_loadu_pd(p); }
  static void storeu(double* p, real a) { _mm256_storeu_pd(p, a.v); }

  static real fms(real a, real b, real c) { return _mm256_fmsub_pd(a.v, b.v, c.v); }
  static real fma(real a, real b, real c) { return _mm256_fmadd_pd(a.v, b.v, c.v); }
  static real binade(real a) {
    return _mm256_and_pd(a.v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
  }
  static real abs(real a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v); }
  static real min(real a, real b) { return _mm256_min_pd(a.v, b.v); }
  static real max(real a, real b) { return _mm256_max_pd(a.v, b.v); }
  static mask less(real a, real b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
  static mask equal(real a, real b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
  static mask notequal(real a, real b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)}; }  // true for NaN
  static mask notless(real a, real b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_NLT_UQ)}; }  // true for NaN
  static mask andnotless(mask m, real a, real b) { return {_mm256_and_pd(m.v, _mm256_cmp_pd(a.v, b.v, _CMP_NLT_UQ))}; }
  static mask andnotequal(mask m, real a, real b) { return {_mm256_and_pd(m.v, _mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ))}; }
  static mask invert(mask m) { return {_mm256_xor_pd(m.v, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)))}; }
  static bool any(mask m) { return _mm256_movemask_pd(m.v) != 0; }
  static unsigned bits(mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m.v)); }
  static real select(mask m, real a, real b) { return _mm256_blendv_pd(b.v, a.v, m.v); }
};

}  // namespace lanes
}  // namespace
}  // namespace zoomqt
