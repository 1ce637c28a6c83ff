// The exact double step against the extended-format model, bit for bit:
// random operands over wide ranges, operands built to land on the cases
// where rounding twice differs from rounding once (ties of the double grid
// met through the 64-bit grid, and values at the edge of a binade), the
// escape test's boundary, and every step of the orbits of real frames.
//
// ZOOMQT_DIFFERENTIAL_OPERANDS sets the number of operands per family and
// form (default 2,000,000); ZOOMQT_REPLAY_FRAMES ("all" or a list such as
// "0,20,43") and ZOOMQT_REPLAY_STRIDE the frames and pixel spacing replayed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/zoomsequence.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/numeric.h"
#include "render/orbit.h"
#include "render/orbittesthooks.h"

namespace zoomqt {
namespace {

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

std::int64_t envcount(const char* name, std::int64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? static_cast<std::int64_t>(std::strtod(v, nullptr)) : fallback;
}

// One operand of a step: z and c.
struct operand {
  double zr, zi, cr, ci;
};

// What a batch of checks found.
struct tally {
  std::int64_t steps = 0, tests = 0;          // compared with the model
  std::int64_t rarestep = 0, raretest = 0;    // left to the model
  std::int64_t rarequick = 0;                 // left by the quick step to the full one
  std::int64_t wrongstep = 0, wrongtest = 0;  // differing from the model
  operand firstwrong{};
  void add(const tally& t) {
    if (wrongstep + wrongtest == 0 && t.wrongstep + t.wrongtest != 0) firstwrong = t.firstwrong;
    steps += t.steps;
    tests += t.tests;
    rarestep += t.rarestep;
    rarequick += t.rarequick;
    raretest += t.raretest;
    wrongstep += t.wrongstep;
    wrongtest += t.wrongtest;
  }
};

using stepform = void (*)(const stepbatch&);

struct formcase {
  const char* name;
  stepform form;
};

std::vector<formcase> forms() {
  std::vector<formcase> f{{"portable", exactsteps}};
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) f.push_back({"avx2", exactstepsavx2});
#endif
  return f;
}

// What the model answers for an operand: z after the step, and the test of
// the incoming z.
struct answer {
  double zr, zi;
  bool escaped;
};

answer modelanswer(const operand& o) {
  answer a{o.zr, o.zi, modelescaped(o.zr, o.zi)};
  modelstep(a.zr, a.zi, o.cr, o.ci);
  return a;
}

// The buffers of one thread's batches.
struct batchbuffers {
  std::vector<double> zr, zi, cr, ci, outr, outi;
  std::vector<std::uint8_t> escaped, rare;
};

// Runs the operands through a form and compares with the model's answers.
tally check(stepform form, const std::vector<operand>& ops, const std::vector<answer>& model, batchbuffers& b) {
  const std::size_t n = ops.size();
  for (auto* v : {&b.zr, &b.zi, &b.cr, &b.ci, &b.outr, &b.outi}) v->resize(n);
  b.escaped.resize(n);
  b.rare.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    b.zr[k] = ops[k].zr;
    b.zi[k] = ops[k].zi;
    b.cr[k] = ops[k].cr;
    b.ci[k] = ops[k].ci;
  }
  form(stepbatch{b.zr.data(), b.zi.data(), b.cr.data(), b.ci.data(), b.outr.data(), b.outi.data(), b.escaped.data(),
                 b.rare.data(), n});
  tally t;
  for (std::size_t k = 0; k < n; ++k) {
    if (b.rare[k] & 4) ++t.rarequick;
    if (b.rare[k] & 1) {
      ++t.rarestep;
    } else {
      ++t.steps;
      if (bits(b.outr[k]) != bits(model[k].zr) || bits(b.outi[k]) != bits(model[k].zi)) {
        if (t.wrongstep + t.wrongtest == 0) t.firstwrong = ops[k];
        ++t.wrongstep;
      }
    }
    if (b.rare[k] & 2) {
      ++t.raretest;
    } else {
      ++t.tests;
      if ((b.escaped[k] != 0) != model[k].escaped) {
        if (t.wrongstep + t.wrongtest == 0) t.firstwrong = ops[k];
        ++t.wrongtest;
      }
    }
  }
  return t;
}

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
  };
}

class ExactStepFamilies : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExactStepFamilies, MatchTheModelBitForBit) {
  const familycase fc = families()[GetParam()];
  const std::int64_t count = envcount("ZOOMQT_DIFFERENTIAL_OPERANDS", 2000000);
  constexpr std::int64_t BLOCK = 1 << 14;
  const std::int64_t blocks = (count + BLOCK - 1) / BLOCK;
  for (const formcase& f : forms()) {
    tally total;
#pragma omp parallel
    {
      tally mine;
      batchbuffers buffers;
      std::vector<operand> ops;
      std::vector<answer> model;
#pragma omp for schedule(dynamic, 1)
      for (std::int64_t b = 0; b < blocks; ++b) {
        std::mt19937_64 g(static_cast<std::uint64_t>(b) * 1000003u + GetParam());
        ops.resize(static_cast<std::size_t>(std::min(BLOCK, count - b * BLOCK)));
        model.resize(ops.size());
        for (std::size_t k = 0; k < ops.size(); ++k) {
          ops[k] = fc.make(g);
          model[k] = modelanswer(ops[k]);
        }
        mine.add(check(f.form, ops, model, buffers));
      }
#pragma omp critical
      total.add(mine);
    }
    SCOPED_TRACE(std::string(fc.name) + ", " + f.name + " form");
    EXPECT_EQ(total.wrongstep, 0) << "first: z = " << total.firstwrong.zr << ", " << total.firstwrong.zi
                                  << "; c = " << total.firstwrong.cr << ", " << total.firstwrong.ci;
    EXPECT_EQ(total.wrongtest, 0);
    EXPECT_EQ(total.steps + total.rarestep, count);
    // The double form must decide nearly everything itself, or it is the
    // model that was tested against itself.
    EXPECT_GT(total.steps, count / 2);
    RecordProperty(std::string(f.name) + " rare steps", std::to_string(total.rarestep));
    RecordProperty(std::string(f.name) + " steps the quick step flagged", std::to_string(total.rarequick));
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ExactStepFamilies, ::testing::Range<std::size_t>(0, families().size()),
                         [](const auto& info) {
                           std::string name = families()[info.param].name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// One operand run through a form: z after the step and its rare bits.
struct onestep {
  double zr, zi;
  std::uint8_t rare;
};

onestep runone(stepform form, const operand& o) {
  double outr = 0, outi = 0;
  std::uint8_t escaped = 0, rare = 0;
  form(stepbatch{&o.zr, &o.zi, &o.cr, &o.ci, &outr, &outi, &escaped, &rare, 1});
  return onestep{outr, outi, rare};
}

// The 2^-10 of |c|'s part below which a sum with it is left to the full step.
constexpr double SUMRATIO = 0x1p-10;
// The slack of the tie tests, and the remainder margin of x*x - y*y per
// unit of the squares' binades.
constexpr double TIESLACK = 1.0 + 0x1p-11 + 0x1p-20;
constexpr double MARGIN = 0x1.01p-64;

// Operands built just inside and just outside each threshold of the quick
// step: inside it answers, outside it leaves the step to the full one (and
// that, here, mostly to the model); the step's z equals the model's either
// way.
struct thresholdcase {
  const char* name;
  operand o;
  bool flagged;
};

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
  // exact, the binades 1 and 2^-36), flagged when
  // k (2^-53 - d 2^-104 + margin (1 + 2^-36)) exceeds 2^-53, that is when
  // d < ((k - 1) / k 2^51 + margin (1 + 2^-36) 2^104) = D; built at
  // D (1 -+ 2^-9).
  const double dedge = (TIESLACK - 1.0) / TIESLACK * 0x1p51 + MARGIN * (1.0 + 0x1p-36) * 0x1p104;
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
  return cases;
}

TEST(QuickStepThresholds, AnswerInsideAndFlagOutsideEachThreshold) {
  for (const formcase& f : forms())
    for (const thresholdcase& c : thresholdcases()) {
      SCOPED_TRACE(std::string(c.name) + ", " + f.name + " form");
      const onestep got = runone(f.form, c.o);
      EXPECT_EQ((got.rare & 4) != 0, c.flagged);
      const answer model = modelanswer(c.o);
      EXPECT_EQ(bits(got.zr), bits(model.zr));
      EXPECT_EQ(bits(got.zi), bits(model.zi));
    }
}

// The frames to replay, from ZOOMQT_REPLAY_FRAMES.
std::vector<int> replayframes() {
  const char* v = std::getenv("ZOOMQT_REPLAY_FRAMES");
  const std::string spec = v != nullptr ? v : "0,1,6,14,20,36,43";
  std::vector<int> frames;
  if (spec == "all") {
    for (int k = 0; k < FRAMECOUNT; ++k) frames.push_back(k);
    return frames;
  }
  std::stringstream in(spec);
  for (std::string item; std::getline(in, item, ',');) frames.push_back(std::stoi(item));
  return frames;
}

// Every step of the orbits of real frames, with their points as renderframe
// forms them, iterated by the model up to a cap above the run's highest,
// each step and test redone by the double forms and compared.
TEST(ExactStepReplay, EveryStepOfRealOrbitsMatchesTheModel) {
  const int stride = static_cast<int>(envcount("ZOOMQT_REPLAY_STRIDE", 4));
  constexpr int CAP = 9000;
  for (const formcase& f : forms()) {
    tally total;
    for (const int k : replayframes()) {
      const double r = STARTRADIUS / static_cast<double>(std::int64_t{1} << k);
      std::vector<double> res(FRAMESIZE), ims(FRAMESIZE);
      frameaxes(CENTREREAL, CENTREIMAGINARY, r, res.data(), ims.data());
#pragma omp parallel
      {
        tally mine;
        batchbuffers buffers;
        std::vector<operand> orbitops;
        std::vector<answer> model;
#pragma omp for schedule(dynamic, 1) collapse(2)
        for (int x = 0; x < FRAMESIZE; x += stride)
          for (int y = 0; y < FRAMESIZE; y += stride) {
            // The orbit by the model: each step's answer is the next z.
            orbitops.clear();
            model.clear();
            operand o{0.0, 0.0, res[y], ims[x]};
            bool out = false;
            for (int n = 1; n < CAP && !out; ++n) {
              orbitops.push_back(o);
              const bool incoming = escaped(o.zr, o.zi);
              iteratestep(o.zr, o.zi, o.cr, o.ci);
              out = escaped(o.zr, o.zi);
              model.push_back({o.zr, o.zi, incoming});
            }
            orbitops.push_back(o);
            model.push_back(modelanswer(o));
            mine.add(check(f.form, orbitops, model, buffers));
          }
#pragma omp critical
        total.add(mine);
      }
    }
    SCOPED_TRACE(std::string(f.name) + " form");
    EXPECT_EQ(total.wrongstep, 0) << "first: z = " << total.firstwrong.zr << ", " << total.firstwrong.zi
                                  << "; c = " << total.firstwrong.cr << ", " << total.firstwrong.ci;
    EXPECT_EQ(total.wrongtest, 0);
    EXPECT_GT(total.steps, 1000000);
    // Rare steps of real orbits: the starts from z = 0 and a few more.
    EXPECT_LT(total.rarestep, total.steps / 100);
    // The quick step answers nearly all of them itself (about 1 in 100
    // flagged), or it is the full step that was tested.
    EXPECT_LT(total.rarequick, total.steps / 20);
    RecordProperty(std::string(f.name) + " steps the quick step flagged", std::to_string(total.rarequick));
  }
}

#if defined(__x86_64__)
// The AVX2 kernel's loop (lanes refilled and shadowed, one test a step, the
// closer look at flagged, near-escape and bound steps) against the portable
// kernel, orbit by orbit, over frames of the zoom: a first round to a low
// bound, so that many lanes meet it, and a resumed round to a high one. An
// escape must be the same escape; an orbit open at the bound the same z.
// Only where a cycle is met may they differ, captive in one and open in the
// other, as the cycle test depends on the lanes; neither then escapes.
TEST(OrbitKernels, TheAvx2KernelGivesThePortableKernelsResults) {
  if (!(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) GTEST_SKIP() << "no AVX2 and FMA";
  struct run {
    std::vector<orbitresult> results = std::vector<orbitresult>(FRAMEPIXELS);
    std::vector<double> openzr = std::vector<double>(FRAMEPIXELS), openzi = std::vector<double>(FRAMEPIXELS);
  };
  std::int64_t escapes = 0, open = 0;
  for (const int k : {0, 6, 13, 21, 30, 43}) {
    const double r = STARTRADIUS / static_cast<double>(std::int64_t{1} << k);
    std::vector<double> res(FRAMESIZE), ims(FRAMESIZE);
    frameaxes(CENTREREAL, CENTREIMAGINARY, r, res.data(), ims.data());
    // Every third pixel each way, and a list whose length is no multiple
    // of the lanes, so that lanes run idle at the end.
    std::vector<std::int32_t> list;
    for (int x = k % 3; x < FRAMESIZE; x += 3)
      for (int y = 0; y < FRAMESIZE; y += 3) list.push_back(pixelindex(x, y));
    list.pop_back();
    run portable, avx2;
    for (const auto& [bound, resume] : {std::pair{37, false}, std::pair{2900, true}}) {
      for (auto [kernel, out] : {std::pair{&advanceorbits, &portable}, std::pair{&advanceorbitsavx2, &avx2}}) {
        orbitjob job;
        job.frame = orbitframe{res.data(), ims.data(), FRAMESIZE, out->results.data(), out->openzr.data(),
                               out->openzi.data()};
        job.queue = orbitqueue{list.data(), list.size()};
        job.bound = bound;
        job.resume = resume;
        kernel(job);
      }
      for (const std::int32_t i : list) {
        const orbitresult a = portable.results[i], b = avx2.results[i];
        SCOPED_TRACE("frame " + std::to_string(k) + ", bound " + std::to_string(bound) + ", pixel " +
                     std::to_string(i));
        const bool aout = resultstate(a) == orbitstate::escaped, bout = resultstate(b) == orbitstate::escaped;
        ASSERT_EQ(aout, bout);
        if (aout) {
          ASSERT_EQ(resultcount(a), resultcount(b));
          ++escapes;
        } else if (resultstate(a) == orbitstate::open && resultstate(b) == orbitstate::open) {
          ASSERT_EQ(resultcount(a), bound);
          ASSERT_EQ(resultcount(b), bound);
          ASSERT_EQ(std::bit_cast<std::uint64_t>(portable.openzr[i]), std::bit_cast<std::uint64_t>(avx2.openzr[i]));
          ASSERT_EQ(std::bit_cast<std::uint64_t>(portable.openzi[i]), std::bit_cast<std::uint64_t>(avx2.openzi[i]));
          ++open;
        }
      }
    }
  }
  // Both rounds had work of both kinds.
  EXPECT_GT(escapes, 10000);
  EXPECT_GT(open, 1000);
}
#endif

}  // namespace
}  // namespace zoomqt
