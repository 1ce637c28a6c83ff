// The orbits of a frame's points, iterated ahead of the frame's cap.
//
// A point's escape count does not depend on the cap; only whether it is given
// up does. So orbits are advanced up to a bound, in any order and on any
// thread, and the cap is resolved afterwards in scan order.
//
// A kernel forms each point c itself from the pixel's index and the frame's
// axes, and leaves 4 bytes a pixel (orbitresult); only an orbit still open at
// the bound also leaves its z, for a later round to go on from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zoomqt {

enum class orbitstate : std::uint32_t {
  open,     // not escaped in its first n iterations; z is the value after them
  escaped,  // escaped at count n
  captive,  // came back exactly to an earlier value: never escapes
};

// One orbit as a kernel works on it: in registers or on the stack, never
// stored per pixel.
struct orbit {
  double cr = 0, ci = 0;  // the point c
  double zr = 0, zi = 0;  // z after n iterations
  std::int32_t n = 0;
  orbitstate state = orbitstate::open;
};

// Starts the orbit of c: z = 0, no iteration yet.
inline orbit startorbit(double cr, double ci) { return orbit{cr, ci, 0.0, 0.0, 0, orbitstate::open}; }

// What a kernel leaves for a pixel: the state in the top two bits, the count
// n below them.
using orbitresult = std::uint32_t;
inline constexpr orbitresult packresult(orbitstate s, std::int32_t n) {
  return static_cast<orbitresult>(s) << 30 | static_cast<orbitresult>(n);
}
inline constexpr orbitstate resultstate(orbitresult r) { return static_cast<orbitstate>(r >> 30); }
inline constexpr std::int32_t resultcount(orbitresult r) { return static_cast<std::int32_t>(r & 0x3FFFFFFF); }

// A frame's points and the kernels' results. Pixel i is column i / height,
// row i % height: c = (res[i % height], ims[i / height]).
struct orbitframe {
  const double* res = nullptr;  // real part of each row
  const double* ims = nullptr;  // imaginary part of each column
  int height = 0;
  orbitresult* results = nullptr;     // per pixel
  double *openzr = nullptr, *openzi = nullptr;  // per pixel: z of an orbit left open
};

// The orbits a kernel works through, shared by all threads of a round: each
// takes the next entries with an atomic increment, so no thread is idle while
// there is work left, and which thread does which orbit changes no result.
// The entries are the pixel indices of the list, or, without a list, the
// pixels 0 to count - 1 that skip does not mark (all of them without skip):
// a mask of a byte a pixel that the threads only read, where a list would
// be four bytes a pixel written anew for each round.
struct orbitqueue {
  const std::int32_t* list = nullptr;  // pixel indices
  std::size_t count = 0;
  const std::uint8_t* skip = nullptr;  // without a list: pixel i is left out where skip[i] != 0
  alignas(64) std::size_t next = 0;  // advanced atomically by the cursors, on a line of its own
};

// One round: the pixels of the queue advanced to the bound, either from
// z = 0 or (resume) from where the round before left them open.
struct orbitjob {
  orbitframe frame;
  orbitqueue queue;
  std::int32_t bound = 0;
  bool resume = false;
};

// One thread's claim on a queue: a few consecutive entries at a time, so
// that threads meet on the queue rarely and work on orbits far apart.
struct orbitcursor {
  orbitqueue* queue;
  std::size_t at = 0, end = 0;
  // The next orbit's index, or -1 when the list is used up.
  std::int32_t take();
};

// Advances every orbit it takes from the job's queue until it escapes, is
// proved captive, or has been tested at count bound, and leaves its result.
// The result of each orbit is a function of c and bound alone. Every thread
// of a round calls the same kernel on the same job.
using orbitkernel = void (*)(orbitjob& job);

// The portable kernel: the exact double form one orbit at a time.
void advanceorbits(orbitjob& job);

// Eight orbits at a time in AVX2 registers with FMA; x86-64 only, and only
// to be called where the processor has both (see bestorbitkernel).
void advanceorbitsavx2(orbitjob& job);

// The fastest kernel this processor runs. All answer the same results.
orbitkernel bestorbitkernel();

// One iteration and the escape test through the extended-format model, for
// the steps the exact double form leaves to it.
void modelstep(double& zr, double& zi, double cr, double ci);
bool modelescaped(double zr, double zi);

}  // namespace zoomqt
