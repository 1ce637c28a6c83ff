// Floating-point environments a program may be started in that differ from
// the numeric model's, for the tests that start runs in them.
#pragma once

#include <cfenv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/fpenvironment.h"  // ZOOMQT_X87_CONTROL

#if defined(ZOOMQT_X87_CONTROL)
#include <xmmintrin.h>
#endif

namespace zoomqt::testkit {

// The perturbations this target has: the x87 unit at 53-bit precision (as
// Windows x64 leaves it), rounding toward zero, rounding upward, and SSE's
// flush-to-zero with denormals-are-zero.
inline std::vector<std::string_view> fpperturbations() {
#if defined(ZOOMQT_X87_CONTROL)
  return {"precision53", "towardzero", "upward", "ftzdaz"};
#else
  return {"towardzero", "upward"};
#endif
}

// Changes this thread's environment as named; false for an unknown name.
inline bool perturbfp(std::string_view name) {
  if (name == "towardzero") return std::fesetround(FE_TOWARDZERO) == 0;
  if (name == "upward") return std::fesetround(FE_UPWARD) == 0;
#if defined(ZOOMQT_X87_CONTROL)
  if (name == "precision53") {
    std::uint16_t cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<std::uint16_t>((cw & ~0x0300) | 0x0200);
    __asm__ volatile("fldcw %0" : : "m"(cw));
    return true;
  }
  if (name == "ftzdaz") {
    _mm_setcsr(_mm_getcsr() | 0x8040);
    return true;
  }
#endif
  return false;
}

}  // namespace zoomqt::testkit
