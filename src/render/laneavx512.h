// Eight lanes of doubles in an AVX-512 register, their masks in the opmask
// registers: the vector form of the lane operations of render/lanescalar.h,
// for files built with AVX-512 F and FMA. Only AVX-512 F instructions are
// used, so that every processor with AVX-512 runs them.
#pragma once

#include <immintrin.h>

namespace zoomqt {
// Internal linkage: only files built with AVX-512 F and FMA include this.
namespace {
namespace lanes {

struct avx512 {
  static constexpr int WIDTH = 8;
  // The shape of the kernel's loop (render/laneloop.h): groups of vectors,
  // steps a block; the fastest measured on one core (docs/speed.md).
  static constexpr int GROUPS = 3, BLOCK = 64;
  static constexpr bool FUSED = true;  // fms and fma, each rounded once
  using mask = __mmask8;  // bit k for lane k
  // AVX-512 F has its bitwise operations on integers only.
  static __m512i integer(__m512d a) { return _mm512_castpd_si512(a); }
  struct real {
    __m512d v;
    real() = default;
    explicit real(double d) : v(_mm512_set1_pd(d)) {}
    real(__m512d d) : v(d) {}
    friend real operator+(real a, real b) { return _mm512_add_pd(a.v, b.v); }
    friend real operator-(real a, real b) { return _mm512_sub_pd(a.v, b.v); }
    friend real operator*(real a, real b) { return _mm512_mul_pd(a.v, b.v); }
    friend real operator-(real a) {
      return _mm512_castsi512_pd(_mm512_xor_si512(integer(a.v), integer(_mm512_set1_pd(-0.0))));
    }
  };

  static real load(const double* p) { return _mm512_load_pd(p); }
  static void store(double* p, real a) { _mm512_store_pd(p, a.v); }
  static real loadu(const double* p) { return _mm512_loadu_pd(p); }
  static void storeu(double* p, real a) { _mm512_storeu_pd(p, a.v); }

  static real fms(real a, real b, real c) { return _mm512_fmsub_pd(a.v, b.v, c.v); }
  static real fma(real a, real b, real c) { return _mm512_fmadd_pd(a.v, b.v, c.v); }
  static real binade(real a) {
    return _mm512_castsi512_pd(_mm512_and_si512(integer(a.v), _mm512_set1_epi64(0x7FF0000000000000)));
  }
  static real abs(real a) { return _mm512_abs_pd(a.v); }
  // All lanes through the masked forms, which compile to the plain
  // instructions: GCC 12 warns of the plain forms' undefined pass-through.
  static real min(real a, real b) { return _mm512_maskz_min_pd(0xFF, a.v, b.v); }
  static real max(real a, real b) { return _mm512_maskz_max_pd(0xFF, a.v, b.v); }
  static mask less(real a, real b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ); }
  static mask equal(real a, real b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ); }
  static mask notequal(real a, real b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_NEQ_UQ); }  // true for NaN
  static mask notless(real a, real b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_NLT_UQ); }   // true for NaN
  // The comparisons within m, in one masked instruction.
  static mask andnotless(mask m, real a, real b) { return _mm512_mask_cmp_pd_mask(m, a.v, b.v, _CMP_NLT_UQ); }
  static mask andnotequal(mask m, real a, real b) { return _mm512_mask_cmp_pd_mask(m, a.v, b.v, _CMP_NEQ_UQ); }
  static mask invert(mask m) { return static_cast<mask>(~m); }
  static bool any(mask m) { return m != 0; }
  static unsigned bits(mask m) { return m; }
  static real select(mask m, real a, real b) { return _mm512_mask_blend_pd(m, b.v, a.v); }
};

}  // namespace lanes
}  // namespace
}  // namespace zoomqt
