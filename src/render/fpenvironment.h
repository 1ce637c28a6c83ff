// The floating-point environment the numeric model is computed in: x87
// precision at 64 bits, round to nearest everywhere, no flush-to-zero and no
// denormals-are-zero, every exception masked. A program may start in
// another one (Windows x64 runs the x87 unit at 53 bits; a library may leave
// another rounding mode or FTZ/DAZ behind), and the frames must not depend
// on it.
//
// modelscope sets that environment for the thread that creates it and puts
// back the one it found when it ends: the library's entry points that
// compute hold one, so their caller's environment is the caller's again on
// return. Threads the library owns call usemodelenvironment before they
// compute.
#pragma once

#include <cstdint>

// x86 with SSE2, where doubles are computed in SSE2 and the extended format
// in the x87 unit: every x86-64, and the 32-bit x86 builds (-msse2
// -mfpmath=sse). Both control registers are set there.
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define ZOOMQT_X87_CONTROL 1
#endif

namespace zoomqt {

// One thread's floating-point control state, as far as the model depends on it.
struct fpcontrol {
#if defined(ZOOMQT_X87_CONTROL)
  std::uint16_t x87 = 0;    // x87 control word
  std::uint32_t mxcsr = 0;  // SSE control and status register
#else
  int rounding = 0;  // <cfenv> rounding mode
#endif
};

fpcontrol currentfpcontrol();
void setfpcontrol(const fpcontrol& c);

// The model's environment, as an fpcontrol.
fpcontrol modelfpcontrol();

// Sets the model's environment on this thread.
inline void usemodelenvironment() { setfpcontrol(modelfpcontrol()); }

class modelscope {
 public:
  modelscope() : saved_(currentfpcontrol()) { usemodelenvironment(); }
  ~modelscope() { setfpcontrol(saved_); }
  modelscope(const modelscope&) = delete;
  modelscope& operator=(const modelscope&) = delete;

 private:
  fpcontrol saved_;
};

}  // namespace zoomqt
