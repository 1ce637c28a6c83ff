// The orbit kernel in AVX-512 registers: the loop of render/laneloop.h
// over lanes::avx512 (render/laneavx512.h, which gives its shape: three
// vectors of eight orbits), the lanes' flags in the opmask registers,
// narrowed by masked comparisons.
// Built with AVX-512 F and FMA for this file alone and called only where
// the processor has them and its operating system saves the opmask and
// ZMM registers (render/orbit.h: kernelruns).
//
// Why every result is the model's: the same argument as the AVX2 kernel's,
// render/laneloop.h's opening comment for the loop, over the exact step of
// render/exactstep.h, proved in its opening comment for any lane type whose
// operations are the correctly rounded double operations of
// render/lanescalar.h lane by lane. These are: each AVX-512 F arithmetic
// instruction here rounds each lane once, to nearest under MXCSR (no
// embedded rounding is used), and a masked comparison is the comparison
// and-ed with its mask, as the lane's andnotless and andnotequal say.
//
// This file includes only code of internal linkage and the compiler's
// intrinsics; it defines one symbol that other files see, its entry point,
// and the build checks that (KernelObjects.* in tests/CMakeLists.txt).
#include "render/laneavx512.h"
#include "render/laneloop.h"
#include "render/orbit.h"

namespace zoomqt {

void advanceorbitsavx512(orbitjob& job) {
  using V = lanes::avx512;
  laneloop::advancelanes<laneloop::kernelshape<V>, laneloop::exactform<V>>(job);
}

}  // namespace zoomqt
