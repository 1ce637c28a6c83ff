// The orbit kernel in AVX2 registers: the loop of render/laneloop.h over
// lanes::avx2 (render/laneavx2.h, which gives its shape: three vectors of
// four orbits), each vector's flags one movemask. Built with AVX2 and FMA for this file alone and
// called only where the processor has both and its operating system saves
// the YMM registers (render/orbit.h: kernelruns).
//
// Why every result is the model's: render/laneloop.h's opening comment, for
// the loop, over the exact step of render/exactstep.h, proved in its
// opening comment for any lane type whose operations are the correctly
// rounded double operations of render/lanescalar.h lane by lane, as these
// AVX2 instructions are (-ffp-contract=off: no multiply and add is fused
// that the text does not fuse).
//
// This file includes only code of internal linkage (the lane, step and loop
// headers put theirs in an anonymous namespace) and the compiler's
// intrinsics; it defines one symbol that other files see, its entry point,
// and the build checks that (KernelObjects.* in tests/CMakeLists.txt).
#include "render/laneavx2.h"
#include "render/laneloop.h"
#include "render/orbit.h"

namespace zoomqt {

void advanceorbitsavx2(orbitjob& job) {
  using V = lanes::avx2;
  laneloop::advancelanes<laneloop::kernelshape<V>, laneloop::exactform<V>>(job);
}

}  // namespace zoomqt
