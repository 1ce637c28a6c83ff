// The kernels' forms that only tests and benchmarks run, kept in the test
// kit so that none of them ships: the exact double step over arrays, the
// portable kernel's forms this build did not choose, and each kernel's own
// loop in plain double arithmetic, which is NOT the
// numeric model: the ceiling the exact kernels are measured against. Each
// form of an instruction set is built for that set in a file of its own
// (kernelformsavx2.cpp, kernelformsavx512.cpp) and to be called only where
// the kernel of that set runs (kernelruns in render/orbit.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "render/orbit.h"

namespace zoomqt::testkit {

// The exact double step and escape test (render/exactstep.h) over arrays,
// for checking them against the model: for each k, z = (zr[k], zi[k]) and c
// = (cr[k], ci[k]); the step's z goes to outr/outi and escaped[k] is the
// test of the incoming z. rare[k] has bit 0 set when the step is left to the
// model, bit 1 when the test is, bit 2 when the quick step left the step to
// the full one.
struct stepbatch {
  const double *zr, *zi, *cr, *ci;
  double *outr, *outi;
  std::uint8_t *escaped, *rare;
  std::size_t count;
};
void exactsteps(const stepbatch& b);       // lanes::scalar: fused multiply-adds
void exactstepssplit(const stepbatch& b);  // lanes::splitscalar: split products
void exactstepsavx2(const stepbatch& b);
void exactstepsavx512(const stepbatch& b);

// Plain doubles: z <- z^2 + c with the same escape rule, one orbit at a
// time (the portable kernel's loop), and in the vector kernels' loop with
// their shape.
void plainorbits(orbitjob& job);
void plainorbitsavx2(orbitjob& job);
void plainorbitsavx512(orbitjob& job);

// The forms of a kernel: its exact step over arrays, and its loop in plain
// doubles (nullptr where this build has no such kernel).
using stepform = void (*)(const stepbatch&);
stepform exactstepform(kernelkind k);
orbitkernel plainkernel(kernelkind k);

// The portable kernel's forms (portableform, render/orbit.h), every one
// built here whichever this build's library chose, for the tests to hold
// them to the same results and the benchmarks to time them side by side.
orbitkernel portablekernel(portableform f);

// Why a kernel and its forms cannot run here, for the test that skips
// them ("skipped: no AVX-512 here"), or nullptr where they run.
const char* whynot(kernelkind k);

}  // namespace zoomqt::testkit

namespace zoomqt {
// A kernel by its name, in the tests' messages.
inline void PrintTo(kernelkind k, std::ostream* out) { *out << kernelname(k); }
}  // namespace zoomqt
