// The orbit of one pixel's point, iterated ahead of the frame's cap.
//
// A point's escape count does not depend on the cap; only whether it is given
// up does. So orbits are advanced up to a bound, in any order and on any
// thread, and the cap is resolved afterwards in scan order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zoomqt {

enum class orbitstate : std::int32_t {
  open,     // not escaped in its first n iterations; z is the value after them
  escaped,  // escaped at count n
  captive,  // came back exactly to an earlier value: never escapes
};

struct orbit {
  double cr = 0, ci = 0;  // the point c
  double zr = 0, zi = 0;  // z after n iterations
  std::int32_t n = 0;
  orbitstate state = orbitstate::open;
};

// Starts the orbit of c: z = 0, no iteration yet.
inline orbit startorbit(double cr, double ci) { return orbit{cr, ci, 0.0, 0.0, 0, orbitstate::open}; }

// The orbits a kernel works through, shared by all threads of a frame: each
// takes the next entry with an atomic increment, so no thread is idle while
// there is work left, and which thread does which orbit changes no result.
struct orbitqueue {
  const std::int32_t* list = nullptr;  // indices into the orbits
  std::size_t count = 0;
  alignas(64) std::size_t next = 0;  // advanced atomically by the cursors, on a line of its own
};

// One thread's claim on a queue: a few consecutive entries at a time, so
// that threads meet on the queue rarely and work on orbits far apart.
struct orbitcursor {
  orbitqueue* queue;
  std::size_t at = 0, end = 0;
  // The next orbit's index, or -1 when the list is used up.
  std::int32_t take();
};

// Advances every open orbit it takes from the queue until it escapes, is
// proved captive, or has been tested at count bound. The result of each
// orbit is a function of c and bound alone.
using orbitkernel = void (*)(orbit* orbits, orbitqueue& queue, std::int32_t bound);

// The portable kernel: the exact double form one orbit at a time.
void advanceorbits(orbit* orbits, orbitqueue& queue, std::int32_t bound);

// Eight orbits at a time in AVX2 registers with FMA; x86-64 only, and only
// to be called where the processor has both (see bestorbitkernel).
void advanceorbitsavx2(orbit* orbits, orbitqueue& queue, std::int32_t bound);

// The same AVX2 loop in plain double arithmetic, which is NOT the numeric
// model: the ceiling that benchmarks measure the exact kernels against.
void plainorbitsavx2(orbit* orbits, orbitqueue& queue, std::int32_t bound);

// The fastest kernel this processor runs. All answer the same results.
orbitkernel bestorbitkernel();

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

// One iteration and the escape test through the extended-format model, for
// the steps the exact double form leaves to it.
void modelstep(double& zr, double& zi, double cr, double ci);
bool modelescaped(double zr, double zi);

}  // namespace zoomqt
