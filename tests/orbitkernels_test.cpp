// The orbit kernels: each vector kernel, and each form of the portable
// kernel, against this build's portable kernel, orbit by orbit, over
// frames of the zoom; every one against the literal iteration at the
// boundaries of its tests (orbits resumed at the escape boundary, orbits
// one of whose parts comes back to an earlier value); the choice of kernel
// from what the processor and its operating system report, and of the
// portable kernel's form from what the compiler says of the target. A
// kernel this processor cannot run is skipped, saying why.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/zoomrun.h"
#include "app/zoomsequence.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/orbit.h"
#include "testkit/kernelforms.h"

namespace zoomqt {
namespace {

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// A frame's results as a kernel leaves them.
struct run {
  explicit run(std::size_t pixels) : results(pixels), openzr(pixels), openzi(pixels) {}
  std::vector<orbitresult> results;
  std::vector<double> openzr, openzi;
};

// Runs a kernel over the listed pixels of a frame of the given axes.
void runkernel(orbitkernel kernel, const std::vector<double>& res, const std::vector<double>& ims,
               const std::vector<std::int32_t>& list, std::int32_t bound, bool resume, run& out) {
  orbitjob job;
  job.frame = orbitframe{res.data(),         ims.data(),        static_cast<int>(res.size()),
                         out.results.data(), out.openzr.data(), out.openzi.data()};
  job.queue = orbitqueue{list.data(), list.size()};
  job.bound = bound;
  job.resume = resume;
  kernel(job);
}

// Every kernel the tests hold to the model's results: the portable
// kernel's forms, each built by the test kit whichever this build's
// library chose, and the vector kernels. The portable forms meet a cycle
// exactly where the portable kernel does (each orbit's cycle test is its
// own); the vector kernels' saved z depends on the lanes.
struct kernelcase {
  std::string name;
  orbitkernel kernel;
  const char* why;  // why it cannot run here, or nullptr
  bool samecycles;
  bool builtform;  // the form this build's portable kernel takes
};

std::vector<kernelcase> kernelcases() {
  std::vector<kernelcase> cases;
  for (const portableform f : PORTABLEFORMS)
    cases.push_back({portableformname(f), testkit::portablekernel(f), nullptr, true, f == builtportableform()});
  for (const kernelkind k : {kernelkind::avx2, kernelkind::avx512})
    cases.push_back({kernelname(k), kernelentry(k), testkit::whynot(k), false, false});
  return cases;
}

std::string caseparamname(const ::testing::TestParamInfo<std::size_t>& info) {
  return kernelcases()[info.param].name;
}

class OrbitByOrbit : public ::testing::TestWithParam<std::size_t> {};

// Each kernel (lanes refilled and shadowed, and in the vector kernels the
// blocks and their settling, the flagged steps redone) against this
// build's portable kernel, orbit by orbit, over frames of the zoom: a first
// round to a low bound, so that many lanes meet it, and a resumed round to
// a high one. An escape must be the same escape; an orbit open at the
// bound the same z; a portable form's orbit captive where the portable
// kernel's is. Only a vector kernel may meet a cycle elsewhere, captive
// where the other is open; neither then escapes.
TEST_P(OrbitByOrbit, GiveThePortableKernelsResults) {
  const kernelcase c = kernelcases()[GetParam()];
  if (c.why != nullptr) GTEST_SKIP() << c.why;
  if (c.builtform) GTEST_SKIP() << "skipped: this build's own portable kernel, the reference";
  // Every third pixel each way; every sixth for a portable form this build
  // does not run, which may compute in software what the build's own does
  // in hardware (the model without the x87 unit, std::fma without the
  // instruction: under qemu-arm, 30 and 60 times the split products' time).
  const int stride = c.samecycles ? 6 : 3;
  std::int64_t escapes = 0, open = 0, captive = 0;
  for (const int k : {0, 6, 13, 21, 30, FRAMECOUNT - 1}) {
    const double r = STARTRADIUS / static_cast<double>(std::int64_t{1} << k);
    std::vector<double> res(FRAMESIZE), ims(FRAMESIZE);
    frameaxes(CENTREREAL, CENTREIMAGINARY, r, res.data(), ims.data());
    // A list whose length is no multiple of the lanes, so that lanes run
    // idle at the end.
    std::vector<std::int32_t> list;
    for (int x = k % stride; x < FRAMESIZE; x += stride)
      for (int y = 0; y < FRAMESIZE; y += stride) list.push_back(pixelindex(x, y));
    list.pop_back();
    run portable(FRAMEPIXELS), other(FRAMEPIXELS);
    for (const auto& [bound, resume] : {std::pair{37, false}, std::pair{2900, true}}) {
      runkernel(advanceorbits, res, ims, list, bound, resume, portable);
      runkernel(c.kernel, res, ims, list, bound, resume, other);
      for (const std::int32_t i : list) {
        const orbitresult a = portable.results[i], b = other.results[i];
        SCOPED_TRACE("frame " + std::to_string(k) + ", bound " + std::to_string(bound) + ", pixel " +
                     std::to_string(i));
        const bool aout = resultstate(a) == orbitstate::escaped, bout = resultstate(b) == orbitstate::escaped;
        ASSERT_EQ(aout, bout);
        if (c.samecycles) {
          ASSERT_EQ(resultstate(a), resultstate(b));
          ASSERT_EQ(resultcount(a), resultcount(b));
        }
        if (aout) {
          ASSERT_EQ(resultcount(a), resultcount(b));
          ++escapes;
        } else if (resultstate(a) == orbitstate::open && resultstate(b) == orbitstate::open) {
          ASSERT_EQ(resultcount(a), bound);
          ASSERT_EQ(resultcount(b), bound);
          ASSERT_EQ(bits(portable.openzr[i]), bits(other.openzr[i]));
          ASSERT_EQ(bits(portable.openzi[i]), bits(other.openzi[i]));
          ++open;
        } else if (resultstate(b) == orbitstate::captive) {
          ++captive;
        }
      }
    }
  }
  // Both rounds had work of every kind.
  RecordProperty("escaped, open, captive",
                 std::to_string(escapes) + ", " + std::to_string(open) + ", " + std::to_string(captive));
  EXPECT_GT(escapes, 10000 * 9 / (stride * stride));
  EXPECT_GT(open, 1000 * 9 / (stride * stride));
  EXPECT_GT(captive, 100 * 9 / (stride * stride));
}

INSTANTIATE_TEST_SUITE_P(Kernels, OrbitByOrbit, ::testing::Range<std::size_t>(0, kernelcases().size()),
                         caseparamname);

// An orbit resumed at count n from z, and what the literal iteration
// (escapecount's loop, without the cap) makes of it up to the bound.
struct resumed {
  double cr, ci, zr, zi;
  std::int32_t n;
};

struct literalend {
  orbitstate state;
  std::int32_t n;
  double zr, zi;
};

literalend literal(const resumed& o, std::int32_t bound) {
  double zr = o.zr, zi = o.zi;
  for (std::int32_t n = o.n;; ++n) {
    if (escaped(zr, zi)) return {orbitstate::escaped, n, zr, zi};
    if (n >= bound) return {orbitstate::open, n, zr, zi};
    iteratestep(zr, zi, o.cr, o.ci);
  }
}

// Runs the orbits through a kernel as a resumed round: orbit k is the
// pixel on the diagonal of a frame whose row k and column k carry its c.
// Every orbit must end as the literal iteration ends it: escaped at the
// same count, or open at the bound with the same z.
void expectliteral(orbitkernel kernel, const std::vector<resumed>& orbits, std::int32_t bound) {
  const std::size_t size = orbits.size();
  std::vector<double> res(size), ims(size);
  std::vector<std::int32_t> list;
  run out(size * size);
  for (std::size_t k = 0; k < size; ++k) {
    res[k] = orbits[k].cr;
    ims[k] = orbits[k].ci;
    const std::size_t i = k * size + k;
    list.push_back(static_cast<std::int32_t>(i));
    out.results[i] = packresult(orbitstate::open, orbits[k].n);
    out.openzr[i] = orbits[k].zr;
    out.openzi[i] = orbits[k].zi;
  }
  runkernel(kernel, res, ims, list, bound, true, out);
  for (std::size_t k = 0; k < size; ++k) {
    const resumed& o = orbits[k];
    SCOPED_TRACE("z = " + std::to_string(o.zr) + " + " + std::to_string(o.zi) + "i (bits " +
                 std::to_string(bits(o.zr)) + ", " + std::to_string(bits(o.zi)) + "), c = " + std::to_string(o.cr) +
                 " + " + std::to_string(o.ci) + "i, n = " + std::to_string(o.n));
    const literalend want = literal(o, bound);
    const orbitresult got = out.results[k * size + k];
    EXPECT_EQ(resultstate(got), want.state);
    EXPECT_EQ(resultcount(got), want.n);
    if (want.state == orbitstate::open && resultstate(got) == orbitstate::open) {
      EXPECT_EQ(bits(out.openzr[k * size + k]), bits(want.zr));
      EXPECT_EQ(bits(out.openzi[k * size + k]), bits(want.zi));
    }
  }
}

class KernelBoundaries : public ::testing::TestWithParam<std::size_t> {};

// Orbits resumed with |z|^2 within 2^-40 of 10, where the double form's
// t = fl(x*x + y*y) cannot decide the escape test: among them z with t <=
// 10 that the model sees escaped, which escape at once, and none one step
// late. Each kernel takes them up as a resumed round does, with the lanes
// of a vector kernel refilled as orbits end.
TEST_P(KernelBoundaries, ResumedOrbitsAtTheEscapeBoundaryEndAsTheModelSays) {
  const kernelcase c = kernelcases()[GetParam()];
  if (c.why != nullptr) GTEST_SKIP() << c.why;
  std::vector<resumed> orbits;
  int hidden = 0;  // t <= 10, escaped all the same
  const double cs[][2] = {{-0.75, 0.1}, {0.3, -0.2}, {-1.5, 0.0}, {0.25, 0.5}};
  for (const double y : {0.0, 0.5, 1.25, 2.0, 2.5, 3.0}) {
    const double centre = std::sqrt(10.0 - y * y);
    double x = centre;
    for (int k = 0; k < 48; ++k) x = std::nextafter(x, 0.0);
    for (int k = 0; k < 96; ++k, x = std::nextafter(x, 4.0)) {
      const double t = x * x + y * y;
      if (std::fabs(t - 10.0) >= 0x1p-40) continue;
      if (t <= 10.0 && escaped(x, y)) ++hidden;
      for (const auto& c : cs) orbits.push_back({c[0], c[1], (k & 1) ? x : -x, (k & 2) ? y : -y, 20});
    }
  }
  ASSERT_GT(hidden, 0) << "no z on the boundary that only the model sees escape";
  expectliteral(c.kernel, orbits, 400);
}

// The real part after one step of z by a form of the exact step, left to
// the model or not (testkit/kernelforms.h: the full step's own answer).
double formsreal(testkit::stepform form, double zr, double zi, double cr, double ci) {
  double outr = 0, outi = 0;
  std::uint8_t escaped = 0, rare = 0;
  form(testkit::stepbatch{&zr, &zi, &cr, &ci, &outr, &outi, &escaped, &rare, 1});
  EXPECT_NE(rare & 1, 0) << "a step the double form answers itself";
  return outr;
}

// Orbits resumed for one step at a z whose step only the model takes, where
// the double step's own answer is not the model's. x*x = 2^-1040 + 2^-1075
// + 2^-1112, for x = 2^-520 (1 + 2^-36), rounds once to 2^-1040 + 2^-1074
// but first to 64 bits, onto the subnormal double midpoint, and then to the
// even 2^-1040, which the model stores; the full step with fused
// multiply-adds answers the other. The second x, found by search, is one
// where the full step errs with either form of the products. Both squares
// are below the full step's range, so every kernel must leave the step to
// the model.
TEST_P(KernelBoundaries, OrbitsAtAStepOnlyTheModelTakesEndAsTheModelSays) {
  const kernelcase c = kernelcases()[GetParam()];
  if (c.why != nullptr) GTEST_SKIP() << c.why;
  const double built = 0x1p-520 * (1.0 + 0x1p-36), found = 0x1.b6f57fa85fdcfp-515;
  ASSERT_EQ(built * built, 0x1p-1040 + 0x1p-1074);
  std::vector<resumed> orbits;
  for (const double s : {1.0, -1.0}) {
    for (const double x : {built, found}) {
      orbits.push_back({0.0, 0.0, s * x, 0.0, 5});
      orbits.push_back({0.0, 0.0, 0.0, s * x, 5});
    }
  }
  for (const resumed& o : orbits) {
    const literalend want = literal(o, 6);
    ASSERT_EQ(want.state, orbitstate::open);
    const bool bothwrong = o.zr == found || o.zi == found || o.zr == -found || o.zi == -found;
    EXPECT_NE(bits(formsreal(testkit::exactsteps, o.zr, o.zi, o.cr, o.ci)), bits(want.zr));
    if (bothwrong) {
      EXPECT_NE(bits(formsreal(testkit::exactstepssplit, o.zr, o.zi, o.cr, o.ci)), bits(want.zr));
    }
  }
  expectliteral(c.kernel, orbits, 6);
}

// The cycle test compares both parts of z with the saved z: orbits in which
// one part comes back to an earlier value and the other does not, and which
// then escape. With c real, zi stays 0 (each step of these is one the quick
// step leaves to the full step); from z = (1/2, 1/2) with cr = 1/2, the next
// z has the same real part, x*x - y*y being 0, and a new imaginary part.
TEST_P(KernelBoundaries, OrbitsWithOnePartRepeatedAreNotCaptive) {
  const kernelcase c = kernelcases()[GetParam()];
  if (c.why != nullptr) GTEST_SKIP() << c.why;
  std::vector<resumed> orbits;
  for (const double cr : {0.2501, 0.26, 0.3, 0.5}) orbits.push_back({cr, 0.0, cr, 0.0, 1});
  for (const double ci : {0.25, -0.125, 0.375}) orbits.push_back({0.5, ci, 0.5, 0.5, 3});
  for (const resumed& o : orbits) ASSERT_EQ(literal(o, 4000).state, orbitstate::escaped);
  expectliteral(c.kernel, orbits, 4000);
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelBoundaries, ::testing::Range<std::size_t>(0, kernelcases().size()),
                         caseparamname);

// The instruction sets from CPUID and XGETBV: a set counts only where the
// processor has it and the operating system saves its registers.
TEST(KernelChoice, InstructionSetsNeedTheProcessorAndTheSavedState) {
  constexpr std::uint32_t FMA = 1u << 12, OSXSAVE = 1u << 27, AVX = 1u << 28;
  constexpr std::uint32_t AVX2 = 1u << 5, AVX512F = 1u << 16;
  constexpr std::uint64_t YMM = 0x7, ZMM = 0xE7;
  struct row {
    const char* name;
    cpuidwords words;
    bool avx2, avx512;
  };
  const row rows[] = {
      {"nothing", {}, false, false},
      {"AVX-512 with the OS saving all", {FMA | OSXSAVE | AVX, AVX2 | AVX512F, ZMM}, true, true},
      {"AVX2, no AVX-512", {FMA | OSXSAVE | AVX, AVX2, ZMM}, true, false},
      {"AVX-512, the OS saving no ZMM state", {FMA | OSXSAVE | AVX, AVX2 | AVX512F, YMM}, true, false},
      {"AVX-512, the OS saving no opmask state", {FMA | OSXSAVE | AVX, AVX2 | AVX512F, 0xC7}, true, false},
      {"AVX-512, the OS saving no upper ZMM registers", {FMA | OSXSAVE | AVX, AVX2 | AVX512F, 0x67}, true, false},
      {"everything, the OS saving no YMM state", {FMA | OSXSAVE | AVX, AVX2 | AVX512F, 0xE3}, false, false},
      {"everything, no OSXSAVE (XCR0 not to be read)", {FMA | AVX, AVX2 | AVX512F, ZMM}, false, false},
      {"no FMA", {OSXSAVE | AVX, AVX2 | AVX512F, ZMM}, false, false},
      {"no AVX", {FMA | OSXSAVE, AVX2 | AVX512F, ZMM}, false, false},
      {"no AVX2", {FMA | OSXSAVE | AVX, AVX512F, ZMM}, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const instructionsets sets = setsfromcpuid(r.words);
    EXPECT_EQ(sets.avx2, r.avx2);
    EXPECT_EQ(sets.avx512, r.avx512);
  }
}

// The widest kernel the sets run, no wider than ZOOMQT_KERNEL names.
TEST(KernelChoice, TheWidestKernelThatRunsNoWiderThanTheOneNamed) {
  const instructionsets none{}, avx2{true, false}, all{true, true};
  const bool vectors = kernelentry(kernelkind::avx2) != nullptr;  // x86-64 builds
  const kernelkind widest = vectors ? kernelkind::avx512 : kernelkind::portable;
  const kernelkind middle = vectors ? kernelkind::avx2 : kernelkind::portable;
  struct row {
    instructionsets sets;
    const char* named;
    kernelkind want;
  };
  const row rows[] = {
      {all, nullptr, widest},
      {all, "avx512", widest},
      {all, "avx2", middle},
      {all, "portable", kernelkind::portable},
      {all, "sse9", widest},
      {avx2, nullptr, middle},
      {avx2, "avx512", middle},
      {avx2, "portable", kernelkind::portable},
      {none, nullptr, kernelkind::portable},
      {none, "avx512", kernelkind::portable},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.named != nullptr ? r.named : "(unset)");
    EXPECT_EQ(choosekernel(r.sets, r.named), r.want);
  }
  for (const kernelkind k : KERNELKINDS)
    EXPECT_EQ(choosekernel(all, kernelname(k)), vectors ? k : kernelkind::portable);
}

// The portable kernel's form by the target, as render/orbit.cpp chooses it
// from the compiler's own macros: the model where `extended` is the x87
// unit's, the fused exact step where the target has an FMA instruction,
// split products elsewhere.
TEST(KernelChoice, ThePortableKernelsFormIsTheTargets) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(ZOOMQT_PORTABLE_EXTENDED)
  const portableform want = portableform::model;
#elif defined(__aarch64__) || defined(__s390x__) || (defined(__x86_64__) && defined(__FMA__))
  const portableform want = portableform::fused;
#elif defined(__arm__) || defined(__wasm__) || defined(__x86_64__)
  const portableform want = portableform::split;
#else
  GTEST_SKIP() << "skipped: no expectation written for this target";
  const portableform want = builtportableform();
#endif
  EXPECT_STREQ(portableformname(builtportableform()), portableformname(want));
}

// A run renders with the kernel chosen for this processor, and
// ZOOMQT_KERNEL, read when the run is made, holds it to a narrower one:
// so the whole runs against the recorded sums run the widest kernel here,
// and each narrower one with the variable set.
TEST(KernelChoice, ARunUsesTheWidestKernelZOOMQT_KERNELAllows) {
  const char* before = std::getenv("ZOOMQT_KERNEL");
  const std::string saved = before != nullptr ? before : "";
  unsetenv("ZOOMQT_KERNEL");
  EXPECT_EQ(bestkernelkind(), choosekernel(processorsets(), nullptr));
  EXPECT_EQ(std::make_unique<zoomrun>()->fastwork.kernel, kernelentry(bestkernelkind()));
  for (const kernelkind k : KERNELKINDS) {
    if (!kernelruns(k, processorsets())) continue;
    SCOPED_TRACE(kernelname(k));
    setenv("ZOOMQT_KERNEL", kernelname(k), 1);
    EXPECT_EQ(bestkernelkind(), k);
    EXPECT_EQ(std::make_unique<zoomrun>()->fastwork.kernel, kernelentry(k));
  }
  if (before != nullptr)
    setenv("ZOOMQT_KERNEL", saved.c_str(), 1);
  else
    unsetenv("ZOOMQT_KERNEL");
}

}  // namespace
}  // namespace zoomqt
