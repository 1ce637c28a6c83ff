// The exact double step's forms checked against the numeric model, bit for
// bit: operands run through a form in batches, every step and escape test
// compared with the model's answer, and a tally of what was compared, what
// was left to the model and what differed.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/orbit.h"
#include "testkit/kernelforms.h"

namespace zoomqt::testkit::stepcheck {

inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

inline std::int64_t envcount(const char* name, std::int64_t fallback) {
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

// A check's verdict: no step and no test differed from the model's (the
// first operand that did is named).
inline void expectnonewrong(const tally& t) {
  EXPECT_EQ(t.wrongstep, 0) << "first: z = " << t.firstwrong.zr << ", " << t.firstwrong.zi << "; c = " << t.firstwrong.cr
                            << ", " << t.firstwrong.ci;
  EXPECT_EQ(t.wrongtest, 0);
}

// Every form of the exact step over arrays, whether it runs here or not:
// the scalar lanes' (fused multiply-adds, split products) and each vector
// kernel's, with the kernel whose instruction set it needs; a test of a
// form that cannot run says so (whynot).
struct formcase {
  const char* name;
  kernelkind needs;
  stepform form;  // nullptr where this build has no such kernel
};

inline std::vector<formcase> forms() {
  std::vector<formcase> f{{"fused", kernelkind::portable, exactsteps}, {"split", kernelkind::portable, exactstepssplit}};
  for (const kernelkind k : KERNELKINDS)
    if (k != kernelkind::portable) f.push_back({kernelname(k), k, exactstepform(k)});
  return f;
}

inline const char* whynot(const formcase& f) { return testkit::whynot(f.needs); }

// What the model answers for an operand: z after the step, and the test of
// the incoming z.
struct answer {
  double zr, zi;
  bool escaped;
};

inline answer modelanswer(const operand& o) {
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
inline tally check(stepform form, const std::vector<operand>& ops, const std::vector<answer>& model, batchbuffers& b) {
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

}  // namespace zoomqt::testkit::stepcheck
