// The orbit kernel in AVX-512 registers: the loop of render/laneloop.h over
// lanes::avx512 (render/laneavx512.h, which also gives the loop's shape:
// three vectors of eight orbits, blocks of 64 steps), the lanes' flags in
// the opmask registers, narrowed by masked comparisons. Built with AVX-512 F
// and FMA for this file alone, and called only where the processor has them
// and its operating system saves the opmask and ZMM registers
// (render/orbit.h: kernelruns).
//
// Why every result is the model's: the AVX2 kernel's argument, unchanged.
// render/laneloop.h's opening comment proves the loop, over the exact step
// of render/exactstep.h, which is proved in its opening comment for any
// lane type whose operations are, lane by lane, the correctly rounded double
// operations of render/lanescalar.h. These AVX-512 F instructions are: each
// arithmetic one rounds each lane once, to nearest under MXCSR (no embedded
// rounding is used), nothing is fused that the text does not fuse
// (-ffp-contract=off), and a masked comparison is the comparison and-ed with
// its mask, as lanes::scalar::andnotless says.
//
// The file includes only code of internal linkage and the compiler's
// intrinsics, and defines one symbol other files see, its entry point
// (docs/house-rules.md: code built for several instruction sets).
#include "render/laneavx512.h"
#include "render/laneloop.h"
#include "render/orbit.h"

namespace zoomqt {

void advanceorbitsavx512(orbitjob& job) {
  using V = lanes::avx512;
  laneloop::advancelanes<laneloop::kernelshape<V>, laneloop::exactform<V>>(job);
}

}  // namespace zoomqt
