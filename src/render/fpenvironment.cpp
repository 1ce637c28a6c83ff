// The floating-point control registers: the x87 control word and MXCSR on
// x86-64 and 32-bit x86 (Linux and Windows alike, through GCC's inline
// assembly and the SSE intrinsics), the rounding mode of <cfenv> elsewhere.
// On 32-bit x86 the x87 unit computes the model itself, so its precision
// control is what every operation of the model rounds to.
#include "render/fpenvironment.h"

#if defined(ZOOMQT_X87_CONTROL)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace zoomqt {

#if defined(ZOOMQT_X87_CONTROL)

namespace {
// x87 control word: every exception masked (bits 0-5), precision control 11
// (64-bit significand, bits 8-9), rounding control 00 (to nearest, bits
// 10-11). Bit 6 is reserved and reads 1.
constexpr std::uint16_t X87MODEL = 0x037F;
// MXCSR: every exception masked (bits 7-12), rounding 00 (to nearest, bits
// 13-14), FTZ (bit 15) and DAZ (bit 6) clear. The status flags are kept.
constexpr std::uint32_t MXCSRCONTROL = 0xFFC0;
constexpr std::uint32_t MXCSRMODEL = 0x1F80;
}  // namespace

fpcontrol currentfpcontrol() {
  fpcontrol c;
  __asm__ volatile("fnstcw %0" : "=m"(c.x87));
  c.mxcsr = _mm_getcsr();
  return c;
}

void setfpcontrol(const fpcontrol& c) {
  __asm__ volatile("fldcw %0" : : "m"(c.x87));
  _mm_setcsr(c.mxcsr);
}

fpcontrol modelfpcontrol() {
  fpcontrol c;
  c.x87 = X87MODEL;
  c.mxcsr = (_mm_getcsr() & ~MXCSRCONTROL) | MXCSRMODEL;
  return c;
}

#else

fpcontrol currentfpcontrol() { return fpcontrol{std::fegetround()}; }

void setfpcontrol(const fpcontrol& c) { std::fesetround(c.rounding); }

fpcontrol modelfpcontrol() { return fpcontrol{FE_TONEAREST}; }

#endif

}  // namespace zoomqt
