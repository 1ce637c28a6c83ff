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

// What a kernel leaves for a pixel: the state in the top two bits, the count
// n below them.
using orbitresult = std::uint32_t;

// Internal linkage: the kernels' files, built for other instruction sets,
// include this header, and a copy of these built there must never be
// merged with the portable one (see render/laneloop.h).
namespace {

// Starts the orbit of c: z = 0, no iteration yet.
inline orbit startorbit(double cr, double ci) { return orbit{cr, ci, 0.0, 0.0, 0, orbitstate::open}; }

inline constexpr orbitresult packresult(orbitstate s, std::int32_t n) {
  return static_cast<orbitresult>(s) << 30 | static_cast<orbitresult>(n);
}
inline constexpr orbitstate resultstate(orbitresult r) { return static_cast<orbitstate>(r >> 30); }
inline constexpr std::int32_t resultcount(orbitresult r) { return static_cast<std::int32_t>(r & 0x3FFFFFFF); }

}  // namespace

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

// The portable kernel, in the form this build computes fastest, chosen when
// it is compiled from what the compiler says of the target; every form
// answers the same results.
void advanceorbits(orbitjob& job);

// The portable kernel's forms (render/orbit.cpp chooses; docs/speed.md has
// the figures):
enum class portableform {
  model,  // where `extended` is the x87 unit's long double (x86): the model
          // itself, orbits side by side (render/orbitlanes.h)
  fused,  // with an FMA instruction: the exact double step, an orbit at a
          // time (render/orbitadvance.h)
  split,  // with neither: the exact double step, its products split
          // (lanes::splitscalar), orbits side by side
};
inline constexpr portableform PORTABLEFORMS[] = {portableform::model, portableform::fused, portableform::split};
const char* portableformname(portableform f);
// This build's.
portableform builtportableform();

// The vector kernels (render/laneloop.h), x86-64 only, each built for its
// instruction set in a file of its own and to be called only where the
// processor and its operating system have that set (kernelruns): 12 orbits
// at a time in AVX2 registers with FMA, and 24 in AVX-512 registers with
// their masks in the opmask registers.
void advanceorbitsavx2(orbitjob& job);
void advanceorbitsavx512(orbitjob& job);

// The words of CPUID and XGETBV that say which instruction sets a processor
// has and its operating system saves the registers of.
struct cpuidwords {
  std::uint32_t leaf1ecx = 0;  // CPUID 1, ECX: FMA (bit 12), OSXSAVE (27), AVX (28)
  std::uint32_t leaf7ebx = 0;  // CPUID 7.0, EBX: AVX2 (bit 5), AVX-512 F (16)
  std::uint64_t xcr0 = 0;      // XGETBV 0, read only where OSXSAVE is set: the state the OS saves,
                               // XMM (bit 1), YMM (2), opmask (5), the upper ZMM (6, 7)
};

// The sets the vector kernels need, from those words.
struct instructionsets {
  bool avx2 = false;    // AVX2 and FMA, with the YMM state saved
  bool avx512 = false;  // those and AVX-512 F, with the opmask and ZMM state saved
};
instructionsets setsfromcpuid(const cpuidwords& w);
// This processor's, read once a call (nothing on other processors).
instructionsets processorsets();

// The kernels, narrowest first. Their names are the values of
// ZOOMQT_KERNEL, which names the widest kernel a run may use.
enum class kernelkind { portable, avx2, avx512 };
inline constexpr kernelkind KERNELKINDS[] = {kernelkind::portable, kernelkind::avx2, kernelkind::avx512};
const char* kernelname(kernelkind k);
// The kernel's entry point, or nullptr where this build has none.
orbitkernel kernelentry(kernelkind k);
bool kernelruns(kernelkind k, const instructionsets& sets);
// The widest kernel that runs with these sets and is no wider than the one
// widest names (all of them where widest is null or names no kernel).
kernelkind choosekernel(const instructionsets& sets, const char* widest);

// The kernel a run uses: the widest this processor runs, no wider than
// ZOOMQT_KERNEL says. All answer the same results.
kernelkind bestkernelkind();
orbitkernel bestorbitkernel();

// One iteration and the escape test through the extended-format model, for
// the steps the exact double form leaves to it.
void modelstep(double& zr, double& zi, double cr, double ci);
bool modelescaped(double zr, double zi);

}  // namespace zoomqt
