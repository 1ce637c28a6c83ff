// Entry points into the orbit kernels for their tests and benchmarks only:
// the exact step over arrays, and the AVX2 loop in plain doubles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/orbit.h"

namespace zoomqt {

// The same AVX2 loop in plain double arithmetic, which is NOT the numeric
// model: the ceiling that benchmarks measure the exact kernels against.
void plainorbitsavx2(orbitjob& job);

// The exact double step and escape test (render/exactstep.h) over arrays,
// for checking them against the model: for each k, z = (zr[k], zi[k]) and c
// = (cr[k], ci[k]); the step's z goes to outr/outi and escaped[k] is the
// test of the incoming z. rare[k] has bit 0 set when the step is left to the
// model, bit 1 when the test is, bit 2 when the quick step left the step to
// the full one. The portable form and the AVX2 form.
struct stepbatch {
  const double *zr, *zi, *cr, *ci;
  double *outr, *outi;
  std::uint8_t *escaped, *rare;
  std::size_t count;
};
void exactsteps(const stepbatch& b);
void exactstepsavx2(const stepbatch& b);

}  // namespace zoomqt
