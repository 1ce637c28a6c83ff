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
  std::int64_t wrongstep = 0, wrongtest = 0;  // differing from the model
  operand firstwrong{};
  void add(const tally& t) {
    if (wrongstep + wrongtest == 0 && t.wrongstep + t.wrongtest != 0) firstwrong = t.firstwrong;
    steps += t.steps;
    tests += t.tests;
    rarestep += t.rarestep;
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
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ExactStepFamilies, ::testing::Range<std::size_t>(0, families().size()),
                         [](const auto& info) {
                           std::string name = families()[info.param].name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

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
  }
}

}  // namespace
}  // namespace zoomqt
