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

// Advances every open orbit named in list (indices into orbits) until it
// escapes, is proved captive, or has been tested at count bound. The result
// of each orbit is a function of c and bound alone.
using orbitkernel = void (*)(orbit* orbits, const std::int32_t* list, std::size_t count, std::int32_t bound);

// The portable kernel: the exact double form one orbit at a time.
void advanceorbits(orbit* orbits, const std::int32_t* list, std::size_t count, std::int32_t bound);

// Four orbits at a time in AVX2 registers with FMA; x86-64 only, and only to
// be called where the processor has both (see bestorbitkernel).
void advanceorbitsavx2(orbit* orbits, const std::int32_t* list, std::size_t count, std::int32_t bound);

// The fastest kernel this processor runs. All answer the same results.
orbitkernel bestorbitkernel();

// One iteration and the escape test through the extended-format model, for
// the steps the exact double form leaves to it.
void modelstep(double& zr, double& zi, double cr, double ci);
bool modelescaped(double zr, double zi);

}  // namespace zoomqt
