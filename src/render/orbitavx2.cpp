// The orbit kernel in AVX2 registers: the loop of render/laneloop.h over
// lanes::avx2 (render/laneavx2.h, which also gives the loop's shape: three
// vectors of four orbits, blocks of 32 steps), each vector's flags one
// movemask. Built with AVX2 and FMA for this file alone, and called only
// where the processor has both and its operating system saves the YMM
// registers (render/orbit.h: kernelruns).
//
// Why every result is the model's: render/laneloop.h's opening comment for
// the loop, over the exact step of render/exactstep.h, which is proved in
// its opening comment for any lane type whose operations are, lane by lane,
// the correctly rounded double operations of render/lanescalar.h. These
// AVX2 and FMA instructions are: each rounds each lane once, to nearest
// under MXCSR, and nothing is fused that the text does not fuse
// (-ffp-contract=off).
//
// The file includes only code of internal linkage and the compiler's
// intrinsics, and defines one symbol other files see, its entry point
// (docs/house-rules.md: code built for several instruction sets).
#include "render/laneavx2.h"
#include "render/laneloop.h"
#include "render/orbit.h"

namespace zoomqt {

void advanceorbitsavx2(orbitjob& job) {
  using V = lanes::avx2;
  laneloop::advancelanes<laneloop::kernelshape<V>, laneloop::exactform<V>>(job);
}

}  // namespace zoomqt
