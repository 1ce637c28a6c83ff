// The portable orbit kernel and the choice of kernel for this processor.
#include "render/orbit.h"

#include "render/escapetime.h"
#include "render/lanescalar.h"
#include "render/orbitadvance.h"

namespace zoomqt {

void modelstep(double& zr, double& zi, double cr, double ci) { iteratestep(zr, zi, cr, ci); }

bool modelescaped(double zr, double zi) { return escaped(zr, zi); }

void advanceorbits(orbit* orbits, const std::int32_t* list, std::size_t count, std::int32_t bound) {
  for (std::size_t i = 0; i < count; ++i) advanceone<lanes::scalar>(orbits[list[i]], bound);
}

orbitkernel bestorbitkernel() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return advanceorbitsavx2;
#endif
  return advanceorbits;
}

}  // namespace zoomqt
