// The exact double step against the extended-format model, bit for bit, in
// every form (each kernel's, and the scalar lanes' with fused multiply-adds
// and with split products): random operands over wide ranges, operands built to
// land on the cases where rounding twice differs from rounding once (ties of
// the double grid met through the 64-bit grid, and values at the edge of a
// binade), the escape test's boundary, and each threshold of the quick
// step, the full step's range and the escape test's window (every step of
// real orbits: exactstepreplay_test.cpp).
//
// ZOOMQT_DIFFERENTIAL_OPERANDS sets the number of operands per family and
// form (default 2,000,000).
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/zoomsequence.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/numeric.h"
#include "render/orbit.h"
#include "testkit/exactstepcheck.h"
#include "testkit/kernelforms.h"

namespace zoomqt {
namespace {

using namespace testkit::stepcheck;
using testkit::stepbatch;
using testkit::stepform;

// A family of operands: one operand from a random source.
using family = std::function<operand(std::mt19937_64&)>;

double uniform(std::mt19937_64& g, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }
std::int64_t integer(std::mt19937_64& g, std::int64_t lo, std::int64_t hi) {
  return std::uniform_int_distribution<std::int64_t>(lo, hi)(g);
}
double sign(std::mt19937_64& g) { return (g() & 1) ? -1.0 : 1.0; }
// 2^floor(log2 |v|) for a normal v.
double binadeof(double v) { return std::ldexp(1.0, std::ilogb(v)); }
// A double of random sign and significand with exponent in [lo, hi].
double scattered(std::mt19937_64& g, int lo, int hi) {
  return sign(g) * std::ldexp(uniform(g, 1.0, 2.0), static_cast<int>(integer(g, lo, hi)));
}
// The model's real part of z^2, D(E(E(x*x) - E(y*y))).
double squarereal(double x, double y) {
  double re = x, im = y;
  complexmul(re, im, x, y);
  return re;
}
double squareimaginary(double x, double y) {
  double re = x, im = y;
  complexmul(re, im, x, y);
  return im;
}

// z = x + iy with x*y = m + 2^-53 + v 2^-78, m a double in [2, 4): its
// tail from the double midpoint is |v| 2^-78, on the 64-bit grid's midpoint
// for |v| <= 2^14; zr' = x*x - y*y about 3 and c moderate, so that only the
// product's tie test can flag the quick step.
operand producttieoperand(double v, double sx, double sy) {
  const double x = 2.0 + 0x1p-25, y = 1.0 + (0x1p25 + v) * 0x1p-52;
  return operand{sx * x, sy * y, sx * 0.75, sy * 0.5};
}

// z = x + iy with y = 2^-18 (y*y exact) and x = 1 + a 2^-52, a*a = 2^51 -+ d:
// the tail of x*x is 2^-53 - d 2^-104 from the double midpoint, below it
// (a*a < 2^51) or above. zr' about 1, zi' about 2^-17.
operand differenceoperand(double d, bool above, double sx, double sy) {
  const double target = 0x1p51 + (above ? d : -d);
  double a = std::floor(std::sqrt(target));
  if (above) a += 1.0;
  const double x = 1.0 + a * 0x1p-52;
  return operand{sx * x, sy * 0x1p-18, sx * 0.75, sy * 0.0015};
}

struct familycase {
  const char* name;
  family make;
  double decided = 0.5;  // the share of steps the double form must decide itself, at least
};

std::vector<familycase> families() {
  return {
      // Where the orbits of the zoom live.
      {"orbits", [](std::mt19937_64& g) {
         return operand{uniform(g, -2.2, 2.2), uniform(g, -2.2, 2.2), uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
       }},
      // Magnitudes far apart: z's parts and c's parts from 2^-60 to 2.
      {"scattered", [](std::mt19937_64& g) {
         return operand{scattered(g, -60, 1), scattered(g, -60, 1), scattered(g, -60, 1), scattered(g, -60, 1)};
       }},
      // x*x just at a double midpoint: x = 1 + a 2^-52 with a^2 near 2^51.
      {"square ties", [](std::mt19937_64& g) {
         const double a = 47453133.0 + static_cast<double>(integer(g, -8192, 8192));
         const double x = sign(g) * std::ldexp(1.0 + a * 0x1p-52, static_cast<int>(integer(g, -3, 0)));
         return operand{x, uniform(g, -1.0, 1.0), uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
       }},
      // x*x next to a power of two: x a few units from 2^j or 2^j sqrt(2).
      {"squares at a binade edge", [](std::mt19937_64& g) {
         double x = (g() & 1) ? 1.0 : std::sqrt(2.0);
         for (std::int64_t m = integer(g, -6, 6); m != 0; m += m > 0 ? -1 : 1)
           x = std::nextafter(x, m > 0 ? 4.0 : 0.0);
         x = sign(g) * std::ldexp(x, static_cast<int>(integer(g, -8, 0)));
         const double y = x * uniform(g, 0.001, 1.0);
         return operand{x, (g() & 1) ? y : uniform(g, -1.0, 1.0), uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
       }},
      // x*y just at a double midpoint: (1 + 2^-26)(1 + (2^25 + v) 2^-52).
      {"product ties", [](std::mt19937_64& g) {
         const double x = sign(g) * std::ldexp(1.0 + 0x1p-26, static_cast<int>(integer(g, -2, 0)));
         const double v = static_cast<double>(integer(g, -8192, 8192));
         const double y = sign(g) * std::ldexp(1.0 + (0x1p25 + v) * 0x1p-52, static_cast<int>(integer(g, -2, 0)));
         return operand{x, y, uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
       }},
      // cr + zr' just at a double midpoint: zr' near 2^-54 (half a unit of
      // cr in [0.5, 1)), off it by far less than the 64-bit grid.
      {"real sum ties", [](std::mt19937_64& g) {
         const double x = std::ldexp(1.0 + static_cast<double>(integer(g, 0, 4096)) * 0x1p-52, -27);
         const double y = x * std::ldexp(uniform(g, 1.0, 2.0), static_cast<int>(integer(g, -19, -10)));
         return operand{sign(g) * x, sign(g) * y, sign(g) * uniform(g, 0.5, 1.0), uniform(g, -2.5, 2.5)};
       }},
      // ci + zi' just at a double midpoint: zi' = 2xy near 2^-54.
      {"imaginary sum ties", [](std::mt19937_64& g) {
         const double x = std::ldexp(1.0 + static_cast<double>(integer(g, 0, 4096)) * 0x1p-52, -28);
         const double y = std::ldexp(1.0 + static_cast<double>(integer(g, 0, 4096)) * 0x1p-52, -27);
         const double s = sign(g);
         return operand{s * x, s * y, uniform(g, -2.5, 2.5), sign(g) * uniform(g, 0.5, 1.0)};
       }},
      // x*x - y*y at a power of two, from either side.
      {"difference at a binade edge", [](std::mt19937_64& g) {
         const double j = static_cast<double>(integer(g, 1, 1 << 20));
         const double x = 1.0 + j * 0x1p-52;
         const double y = std::sqrt(2.0 * j * 0x1p-52) * (1.0 + uniform(g, -1.0, 1.0) * 0x1p-30);
         return operand{sign(g) * x, sign(g) * y, uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
       }},
      // c + z^2 at a power of two, from either side, a few units off.
      {"sum at a binade edge", [](std::mt19937_64& g) {
         const double x = uniform(g, -1.0, 1.0), y = uniform(g, -1.0, 1.0);
         const double pr = std::ldexp(1.0, static_cast<int>(integer(g, -1, 1)));
         const double pi = std::ldexp(1.0, static_cast<int>(integer(g, -1, 1)));
         const double ur = std::ldexp(static_cast<double>(integer(g, -4, 4)), -53);
         const double ui = std::ldexp(static_cast<double>(integer(g, -4, 4)), -53);
         return operand{x, y, pr - squarereal(x, y) + ur, pi - squareimaginary(x, y) + ui};
       }},
      // |z|^2 a few units from 10.
      {"escape boundary", [](std::mt19937_64& g) {
         const double x = uniform(g, 0.0, 3.16);
         const double y = std::sqrt(10.0 - x * x) * (1.0 + static_cast<double>(integer(g, -64, 64)) * 0x1p-52);
         return operand{sign(g) * x, sign(g) * y, uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
       }},
      // The quick step's tie test of x*y: its tail from a double midpoint
      // over the whole band the test flags and beyond (v up to 2^15).
      {"product tie test edge", [](std::mt19937_64& g) {
         const double v = static_cast<double>(integer(g, -32768, 32768));
         return producttieoperand(v, sign(g), sign(g));
       }},
      // The quick step's remainder test of x*x - y*y: the tail of x*x from a
      // double midpoint over the band the margin flags and beyond.
      {"difference margin edge", [](std::mt19937_64& g) {
         return differenceoperand(std::ldexp(uniform(g, 0.25, 4.0), 40), (g() & 1) != 0, sign(g), sign(g));
       }},
      // x*x - y*y within a few 64-bit units of the midpoint below 1, where
      // the remainder test's threshold is halved.
      {"difference below a power of two", [](std::mt19937_64& g) {
         const double a = static_cast<double>(integer(g, 1, 1 << 20));
         const double x = 1.0 + a * 0x1p-52;
         const double below = 0x1p-54 + static_cast<double>(integer(g, -4096, 4096)) * 0x1p-66;  // 1 - x*x + y*y
         const double y = std::sqrt((x - 1.0) * (x + 1.0) + below);
         return operand{sign(g) * x, sign(g) * y, sign(g) * uniform(g, 0.5, 1.0), sign(g) * uniform(g, 0.002, 0.05)};
       }},
      // c's part a few units from 2^11 times the binade of zr' or zi': its
      // exponent 10 or 11 above theirs.
      {"sum ratio edge", [](std::mt19937_64& g) {
         const double x = uniform(g, -2.0, 2.0), y = uniform(g, -2.0, 2.0);
         const double off = 1.0 + static_cast<double>(integer(g, -4, 4)) * 0x1p-52;
         operand o{x, y, uniform(g, -2.5, 2.5), uniform(g, -2.5, 2.5)};
         if (g() & 1)
           o.cr = sign(g) * binadeof(squarereal(x, y)) * 0x1p11 * off;
         else
           o.ci = sign(g) * binadeof(squareimaginary(x, y)) * 0x1p11 * off;
         return o;
       }},
      // |z|^2 within a few units of 2^10 times c's smaller part.
      {"squares ceiling edge", [](std::mt19937_64& g) {
         const double x = uniform(g, -2.0, 2.0), y = uniform(g, -2.0, 2.0);
         const double m = (x * x + y * y) * 0x1p-10 * (1.0 + static_cast<double>(integer(g, -8, 8)) * 0x1p-52);
         const double other = m * uniform(g, 1.0, 4.0);
         return (g() & 1) ? operand{x, y, sign(g) * m, sign(g) * other} : operand{x, y, sign(g) * other, sign(g) * m};
       }},
      // Steps the quick step leaves to the full step (zi' far below ci),
      // with x*x and y*y from 2^30 to 2^48 apart, around the end of the
      // full step's range at 2^38; beyond it the model decides.
      {"squares near the full step's range",
       [](std::mt19937_64& g) {
         const double x = sign(g) * uniform(g, 1.0, 2.0);
         const double y = sign(g) * std::ldexp(uniform(g, 1.0, 2.0), -static_cast<int>(integer(g, 15, 23)));
         const double cr = uniform(g, -2.5, 2.5), ci = sign(g) * uniform(g, 0.5, 2.5);
         return (g() & 1) ? operand{x, y, cr, ci} : operand{y, x, cr, ci};
       },
       0.3},
  };
}

// Each family through each form of the step, a test each; a form this
// processor cannot run is skipped, saying why.
class ExactStepFamilies : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(ExactStepFamilies, MatchTheModelBitForBit) {
  const std::size_t index = std::get<0>(GetParam());
  const formcase fm = forms()[std::get<1>(GetParam())];
  if (const char* why = whynot(fm)) GTEST_SKIP() << why;
  const familycase fc = families()[index];
  const stepform form = fm.form;
  const std::int64_t count = envcount("ZOOMQT_DIFFERENTIAL_OPERANDS", 2000000);
  constexpr std::int64_t BLOCK = 1 << 14;
  const std::int64_t blocks = (count + BLOCK - 1) / BLOCK;
  tally total;
#pragma omp parallel
  {
    tally mine;
    batchbuffers buffers;
    std::vector<operand> ops;
    std::vector<answer> model;
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t b = 0; b < blocks; ++b) {
      std::mt19937_64 g(static_cast<std::uint64_t>(b) * 1000003u + index);
      ops.resize(static_cast<std::size_t>(std::min(BLOCK, count - b * BLOCK)));
      model.resize(ops.size());
      for (std::size_t k = 0; k < ops.size(); ++k) {
        ops[k] = fc.make(g);
        model[k] = modelanswer(ops[k]);
      }
      mine.add(check(form, ops, model, buffers));
    }
#pragma omp critical
    total.add(mine);
  }
  expectnonewrong(total);
  EXPECT_EQ(total.steps + total.rarestep, count);
  // The double form must decide most steps itself, or it is the model that
  // was tested against itself.
  EXPECT_GT(static_cast<double>(total.steps), fc.decided * static_cast<double>(count));
  RecordProperty("rare steps", std::to_string(total.rarestep));
  RecordProperty("steps the quick step flagged", std::to_string(total.rarequick));
}

INSTANTIATE_TEST_SUITE_P(Families, ExactStepFamilies,
                         ::testing::Combine(::testing::Range<std::size_t>(0, families().size()),
                                            ::testing::Range<std::size_t>(0, forms().size())),
                         [](const auto& info) {
                           std::string name = families()[std::get<0>(info.param)].name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name + "_" + forms()[std::get<1>(info.param)].name;
                         });

// One operand run through a form, in every lane of its widest vector: z
// after the step, the test's answer and the rare bits, the same in every
// lane or reported as differing.
struct onestep {
  double zr, zi;
  bool escaped;
  std::uint8_t rare;
  bool samelanes;
};

onestep runone(stepform form, const operand& o) {
  constexpr std::size_t LANES = 16;
  std::vector<double> zr(LANES, o.zr), zi(LANES, o.zi), cr(LANES, o.cr), ci(LANES, o.ci), outr(LANES), outi(LANES);
  std::vector<std::uint8_t> escaped(LANES), rare(LANES);
  form(stepbatch{zr.data(), zi.data(), cr.data(), ci.data(), outr.data(), outi.data(), escaped.data(), rare.data(),
                 LANES});
  bool same = true;
  for (std::size_t k = 1; k < LANES; ++k)
    same = same && bits(outr[k]) == bits(outr[0]) && bits(outi[k]) == bits(outi[0]) && escaped[k] == escaped[0] &&
           rare[k] == rare[0];
  return onestep{outr[0], outi[0], escaped[0] != 0, rare[0], same};
}

// The 2^-10 of |c|'s part below which a sum with it is left to the full step.
constexpr double SUMRATIO = 0x1p-10;
// The slack of the tie tests, and the remainder margin of x*x - y*y per
// unit of |z|^2.
constexpr double TIESLACK = 1.0 + 0x1p-11 + 0x1p-20;
constexpr double MARGIN = 0x1.01p-64;

// The rare bits of a step (testkit/kernelforms.h).
constexpr std::uint8_t STEP = 1, TEST = 2, QUICK = 4;

// Operands built just inside and just outside each threshold of the quick
// step: inside it answers, outside it leaves the step to the full one (and
// that, here, mostly to the model); the step's z equals the model's either
// way. Then the full step's range and the escape test's window: inside the
// full step answers a step the quick step left to it, outside it leaves
// the step to the model; the test decides outside its window and leaves
// the test to the model inside; the test's answer is the model's either
// way.
struct thresholdcase {
  const char* name;
  operand o;
  bool flagged;
  std::uint8_t bit = QUICK;  // whose flag: the quick step's, the step's (left to the model) or the test's
};

// The x > 0 nearest to sqrt(target) whose fl(x*x) lies on the given side
// of target: the least fl(x*x) at or above it, or the greatest below it.
double squarenear(double target, bool above) {
  double x = std::sqrt(target);
  for (int k = 0; k < 256 && (x * x >= target) != above; ++k) x = std::nextafter(x, above ? 4.0 : 0.0);
  for (int k = 0; k < 256; ++k) {
    const double next = std::nextafter(x, above ? 0.0 : 4.0);  // one step back towards target
    if ((next * next >= target) != above) break;
    x = next;
  }
  return x;
}

// The a of differenceoperand whose x*x has its tail at least d 2^-104
// below the double midpoint.
double differencea(double d) { return std::floor(std::sqrt(0x1p51 - d)); }

std::vector<thresholdcase> thresholdcases() {
  std::vector<thresholdcase> cases;
  // The product's tie test flags |v| k > 2^14 + 2^5, k = 1 + 2^-11 + 2^-20:
  // up to |v| = 16407; on the 64-bit midpoint from |v| = 16384 down.
  for (const double sv : {1.0, -1.0}) {
    cases.push_back({"product tail 16407 units from the midpoint", producttieoperand(sv * 16407, 1, 1), true});
    cases.push_back({"product tail 16408 units from the midpoint", producttieoperand(sv * 16408, 1, -1), false});
    cases.push_back({"product on the 64-bit midpoint", producttieoperand(sv * 16384, -1, 1), true});
  }
  // The remainder test: x*x's tail d 2^-104 from the double midpoint (y*y
  // exact, t = x*x + y*y about 1 + 2^-25.5), flagged when
  // k (2^-53 - d 2^-104 + margin t) exceeds 2^-53, that is when
  // d < ((k - 1) / k 2^51 + margin t 2^104) = D; built at D (1 -+ 2^-9).
  const double near = 1.0 + 2.0 * std::sqrt(0x1p51) * 0x1p-52;
  const double dedge = (TIESLACK - 1.0) / TIESLACK * 0x1p51 + MARGIN * near * 0x1p104;
  for (const double side : {1.0 - 0x1p-9, 1.0 + 0x1p-9}) {
    const double a = differencea(dedge * side);
    const operand o{1.0 + a * 0x1p-52, 0x1p-18, 0.75, 0.0015};
    cases.push_back({side < 1 ? "square tail within the margin of the midpoint" : "square tail beyond the margin",
                     o, side < 1});
  }
  // Below a power of two the threshold is halved: x*x - y*y at 1 - 2^-54
  // (less a 64-bit unit), the midpoint under 1, is flagged; at 1 - 2^-56 not.
  for (const double below : {0x1p-54, 0x1p-56}) {
    const double x = 1.0 + 1e6 * 0x1p-52;
    cases.push_back({below > 0x1p-55 ? "difference at the midpoint below 1" : "difference a quarter of the way",
                     {x, std::sqrt((x - 1.0) * (x + 1.0) + below), 0.75, 0.01}, below > 0x1p-55});
  }
  // Lemma S's exponents: z = 0.75 + 0.5i gives zr' = 0.3125 and zi' = 0.75
  // exactly (binades 2^-2 and 2^-1); c's part just below 2^11 times that
  // binade is 10 binades up and answered, at it 11 and flagged.
  const double rpast = 0.25 / SUMRATIO * 2, ipast = 0.5 / SUMRATIO * 2;
  cases.push_back({"real sum 10 binades down", {0.75, 0.5, std::nextafter(rpast, 0.0), 0.5}, false});
  cases.push_back({"real sum 11 binades down", {0.75, 0.5, rpast, 0.5}, true});
  cases.push_back({"real sum 10 binades down, negative c", {0.75, 0.5, -std::nextafter(rpast, 0.0), 0.5}, false});
  cases.push_back({"imaginary sum 10 binades down", {0.75, 0.5, 0.5, std::nextafter(ipast, 0.0)}, false});
  cases.push_back({"imaginary sum 11 binades down", {0.75, 0.5, 0.5, -ipast}, true});
  // The floors: z = (5 + 3i) 2^-402 gives zr' = 2^-800 and h3 = 15 * 2^-804
  // exactly, c's parts so small that the floors decide.
  const double tiny = 0x1p-795;
  cases.push_back({"real part at the floor", {5 * 0x1p-402, 3 * 0x1p-402, tiny, tiny}, false});
  cases.push_back({"real part below the floor", {5 * 0x1p-402, std::nextafter(3 * 0x1p-402, 1.0), tiny, tiny}, true});
  cases.push_back({"imaginary part at the floor", {0x1p-400 * 1.25, 0x1p-401 * 0.8, tiny, tiny}, false});
  cases.push_back({"imaginary part below the floor", {0x1p-400 * 1.25, 0x1p-402 * 1.5, tiny, tiny}, true});
  // The ceiling on |z|^2: t = 0.8125 against c's smaller part m times
  // 2^10 (1 - 2^-50), rounded; at m = t 2^-10 that falls short of t.
  const double t = 0.8125, m = t * 0x1p-10;
  cases.push_back({"squares above the ceiling", {0.75, 0.5, m, 0.5}, true});
  cases.push_back({"squares below the ceiling", {0.75, 0.5, m * (1 + 0x1p-49), 0.5}, false});
  cases.push_back({"squares above the ceiling, imaginary c", {0.75, 0.5, 0.5, -m}, true});
  // The full step's range: the squares at most 2^38 apart, counted against
  // t = fl(x*x + y*y), and not both below 2^-400. z = 1 + 2^-19 (1 + 2^-37) i
  // has y*y = 2^-38 (1 + 2^-36), t = 1 + 2^-38: inside; with y = 2^-19 the
  // squares are 2^38 apart and t is above y*y 2^38: outside. Every case
  // here is one the quick step leaves to the full step (zi' is far below
  // ci), so the quick step's flag is part of what is expected.
  const double edge = 0x1p-19 * (1.0 + 0x1p-37);
  for (const double sx : {1.0, -1.0}) {
    cases.push_back({"squares within 2^38 of each other", {sx, edge, 0.75, 0.5}, false, STEP});
    cases.push_back({"squares within 2^38 of each other, x the smaller", {sx * edge, 1.0, 0.75, 0.5}, false, STEP});
    cases.push_back({"squares 2^38 apart", {sx, 0x1p-19, 0.75, 0.5}, true, STEP});
    cases.push_back({"squares 2^38 apart, x the smaller", {sx * 0x1p-19, -1.0, 0.75, 0.5}, true, STEP});
  }
  cases.push_back({"squares above the full step's floor", {1.5 * 0x1p-200, 1.5 * 0x1p-200, 0.75, 0.5}, false, STEP});
  cases.push_back({"squares below the full step's floor", {0x1p-201, 0x1p-201, 0.75, 0.5}, true, STEP});
  // The limit on |z|^2, 2^64, for both steps: z = (2^32 -+ 2^22) + 2^27 i
  // (exact squares) with c's parts 2^60 and 2^59, so that no other
  // threshold decides: t = 2^64 - 2^54 + 2^44 answered, 2^64 + 3 2^54 +
  // 2^44 flagged, and by the full step too. And z = 2^600 (1 + i) with c's
  // parts 2^1020, where both squares overflow to infinity (x*x - y*y is 0
  // in the model) and c's own ceiling is infinite: the limit alone flags it.
  cases.push_back({"squares at the limit", {0x1p32 - 0x1p22, 0x1p27, 0x1p60, 0x1p59}, false});
  cases.push_back({"squares past the limit", {0x1p32 + 0x1p22, 0x1p27, 0x1p60, 0x1p59}, true});
  cases.push_back({"squares past the limit, for the full step", {0x1p32 + 0x1p22, 0x1p27, 0x1p60, 0x1p59}, true, STEP});
  cases.push_back({"squares overflowing", {0x1p600, 0x1p600, 0x1p1020, 0x1p1020}, true, STEP});
  // The escape test decides by t unless |t - 10| < 2^-40: y = 0 and x the
  // nearest to each edge of that window that x*x reaches, on either side;
  // and t = 10 exactly with x*x above and below 10, where t cannot decide.
  const double upper = 10.0 + 0x1p-40, lower = std::nextafter(10.0 - 0x1p-40, 11.0);
  cases.push_back({"|z|^2 just inside the test's window, above 10", {squarenear(upper, false), 0.0, 0.75, 0.5}, true,
                   TEST});
  cases.push_back({"|z|^2 at or just past the test's window, above 10", {squarenear(upper, true), 0.0, 0.75, 0.5},
                   false, TEST});
  cases.push_back({"|z|^2 just inside the test's window, below 10", {squarenear(lower, true), 0.0, 0.75, 0.5}, true,
                   TEST});
  cases.push_back({"|z|^2 at or just past the test's window, below 10", {squarenear(lower, false), 0.0, 0.75, 0.5},
                   false, TEST});
  // z = 3 + (1 + d) i: t = 10, while E(x*x) + E(y*y) = 10 + 2^-51 escapes
  // for d = 2^-52, is 10 for d = 0 and below 10 for d = -2^-53.
  cases.push_back({"|z|^2 rounded to 10 from above", {3.0, 1.0 + 0x1p-52, 0.75, 0.5}, true, TEST});
  cases.push_back({"|z|^2 exactly 10", {3.0, 1.0, 0.75, 0.5}, true, TEST});
  cases.push_back({"|z|^2 rounded to 10 from below", {3.0, 1.0 - 0x1p-53, 0.75, 0.5}, true, TEST});
  return cases;
}

class StepThresholds : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StepThresholds, AnswerInsideAndFlagOutsideEachThreshold) {
  const formcase fm = forms()[GetParam()];
  if (const char* why = whynot(fm)) GTEST_SKIP() << why;
  const stepform form = fm.form;
  for (const thresholdcase& c : thresholdcases()) {
    SCOPED_TRACE(c.name);
    const onestep got = runone(form, c.o);
    EXPECT_TRUE(got.samelanes);
    EXPECT_EQ((got.rare & c.bit) != 0, c.flagged);
    if (c.bit == STEP) {
      EXPECT_NE(got.rare & QUICK, 0) << "the full step was not asked";
    }
    const answer model = modelanswer(c.o);
    if (c.bit == TEST) {
      if ((got.rare & TEST) == 0) {
        EXPECT_EQ(got.escaped, model.escaped);
      }
    } else if ((got.rare & STEP) == 0) {
      EXPECT_EQ(bits(got.zr), bits(model.zr));
      EXPECT_EQ(bits(got.zi), bits(model.zi));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, StepThresholds, ::testing::Range<std::size_t>(0, forms().size()),
                         [](const auto& info) { return std::string(forms()[info.param].name); });

}  // namespace
}  // namespace zoomqt
