// The vector orbit kernels' loop, written once over a lane type V
// (render/laneavx2.h, render/laneavx512.h) and a form F of the arithmetic:
// GROUPS vectors of V::WIDTH orbits side by side, independent, so that one
// vector's long chain of dependent roundings overlaps the others'. A lane is
// refilled from the queue as soon as its orbit is done; once the queue is
// used up, idle lanes shadow a live one.
//
// Steps are taken in blocks of up to BLOCK, with no branch inside a block
// but the loop's own. Each step of each group is the quick step alone
// (render/exactstep.h); every lane's z before the step goes to the block's
// record, with the lanes the step flags: those the quick step does not
// vouch for, which include every lane whose |z|^2 passes its ceiling,
// lowered to at most 10 - 2^-40, and those whose new real part equals
// their saved z's (a candidate for Brent's cycle test). A flagged lane is
// not held back: it goes on with the quick step's value, and the block is
// settled at its end.
//
// Why every lane's result is the model's. Let z_0 be a lane's z at the
// block's start, the model's, and z_1, z_2, ... the values the block
// recorded. A step k that no flag marks is exact: the quick step vouched
// for z_k+1 (render/exactstep.h); t <= 10 - 2^-40, so the model's test of
// z_k does not escape (the escape test's argument there); and z_k+1's real
// part differs from the saved z's. At the block's end every flagged step of
// every live lane is redone exactly, all of them together in vectors: the
// escape test of z_k (where too close to decide, by the model) and the step
// from z_k by the full step (where it cannot vouch, by the model), giving
// the model's z_k+1. Then, for each lane, in order of k: at the first
// flagged step whose z_k escapes, the orbit escaped at that count; else at
// the first whose exact z_k+1 equals the saved z, it is captive there; else
// at the first whose exact z_k+1 differs from the recorded one, the lane
// goes on from the exact z_k+1 and the rest of its block is dropped. So by
// induction over the steps every value a lane keeps is the model's and
// every test that ends it is the model's; the values computed after the
// first differing step are never kept. Where no flagged step differs, the
// lane keeps the block's last z. A lane that reaches the bound is tested
// there exactly. The result therefore depends on c and the bound alone,
// but for where a cycle is met, which depends on the saved z.
//
// The saved z is an earlier value of the lane's orbit: its z when the lane
// is filled, renewed to the z it keeps at the ends of blocks 1, 2, 4, ...
// of a call (Brent's schedule, shared by the lanes). So a lane is captive
// only where its orbit came back exactly to an earlier value, all of whose
// successors were already tested.
//
// The form F is the exact double form (exactform below), or, for
// benchmarks only, plain double arithmetic in the same loop.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "render/exactstep.h"
#include "render/lanescalar.h"
#include "render/orbit.h"
#include "render/orbitadvance.h"

namespace zoomqt {
// Internal linkage: compiled under different instruction sets in different
// files (see render/exactstep.h).
namespace {
namespace laneloop {

inline constexpr double NEARTEN = 10.0 - 0x1p-40;  // the escape test's candidates lie above

// The loop's shape: GROUPS vectors of lane type V, blocks of up to BLOCK
// steps (a multiple of 32).
template <class V, int GROUPS_, int BLOCK_>
struct shape {
  using lane = V;
  static constexpr int WIDTH = V::WIDTH, GROUPS = GROUPS_, LANES = WIDTH * GROUPS, BLOCK = BLOCK_;
  static_assert(LANES <= 32 && BLOCK % 32 == 0 && BLOCK <= 64);
};

// The shape a lane type's kernel runs in.
template <class V>
using kernelshape = shape<V, V::GROUPS, V::BLOCK>;

// The lanes' state, in memory when lanes change hands.
template <class S>
struct lanestate {
  static constexpr int LANES = S::LANES;
  alignas(64) double zr[LANES], zi[LANES], cr[LANES], ci[LANES], savedr[LANES], savedi[LANES];
  std::int32_t n[LANES];     // iterations of the lane's z
  std::int32_t slot[LANES];  // orbit index, or -1 for an idle lane
};

// What a block recorded: each lane's z before each step and after the
// last, and the lanes each step flagged, a byte a group and step (bit j
// for the group's lane j).
template <class S>
struct blockrecord {
  alignas(64) double zr[S::BLOCK + 1][S::LANES], zi[S::BLOCK + 1][S::LANES];
  alignas(32) std::uint8_t flagged[S::GROUPS][S::BLOCK];
};

// The steps of a block that flagged lane j of a group, as bit k for step
// k, from the group's bytes: bit j of each byte moved to its top bit, where
// one instruction gathers 32 of them (AVX2, which every file that includes
// this header is built with).
template <int BLOCK>
inline std::uint64_t flaggedsteps(const std::uint8_t* bytes, int j) {
  std::uint64_t steps = 0;
  for (int k = 0; k < BLOCK; k += 32) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + k));
    const unsigned top = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_sll_epi16(v, _mm_cvtsi32_si128(7 - j))));
    steps |= static_cast<std::uint64_t>(top) << k;
  }
  return steps;
}

// Takes the next open orbit that is not already done at its first test;
// answers false when the queue is used up.
template <class T>
bool filllane(T& s, int lane, orbitjob& job, orbitcursor& queue) {
  for (std::int32_t i = queue.take(); i >= 0; i = queue.take()) {
    orbit o = takeorbit(job, i);
    if (o.state != orbitstate::open || o.n >= job.bound) continue;
    if (o.n == 0) {
      // The first iteration and its test, one orbit at a time.
      advanceone<lanes::scalar>(o, 1);
      if (o.state != orbitstate::open || o.n >= job.bound) {
        leaveorbit(job, i, o);
        continue;
      }
    }
    s.zr[lane] = o.zr;
    s.zi[lane] = o.zi;
    s.cr[lane] = o.cr;
    s.ci[lane] = o.ci;
    s.savedr[lane] = o.zr;
    s.savedi[lane] = o.zi;
    s.n[lane] = o.n;
    s.slot[lane] = i;
    return true;
  }
  s.slot[lane] = -1;
  return false;
}

// Gives every idle lane a live lane to shadow: the same orbit computed
// twice, so it brings no flags of its own; its result is dropped. Some
// lane is live.
template <class T>
void shadowidle(T& s) {
  int live = -1;
  for (int k = 0; k < T::LANES; ++k)
    if (s.slot[k] >= 0) live = k;
  for (int k = 0; k < T::LANES; ++k)
    if (s.slot[k] < 0) {
      s.zr[k] = s.zr[live];
      s.zi[k] = s.zi[live];
      s.cr[k] = s.cr[live];
      s.ci[k] = s.ci[live];
      s.savedr[k] = s.savedr[live];
      s.savedi[k] = s.savedi[live];
      s.n[k] = s.n[live];
    }
}

inline bool samebits(double a, double b) {
  return __builtin_bit_cast(std::uint64_t, a) == __builtin_bit_cast(std::uint64_t, b);
}

// The flagged steps of a block, gathered to be redone together: the z
// before the step, the lane's c, and what the exact form answers.
template <int CAPACITY>
struct redone {
  alignas(64) double zr[CAPACITY], zi[CAPACITY], cr[CAPACITY], ci[CAPACITY];
  alignas(64) double outr[CAPACITY], outi[CAPACITY];  // the exact next z
  unsigned char escaped[CAPACITY];                    // the exact test of z
  signed char lane[CAPACITY], step[CAPACITY];
  int count = 0;
};

// The exact double form of the numeric model.
template <class V>
struct exactform {
  using real = typename V::real;
  using mask = typename V::mask;
  static exactstep::products<V> products(real x, real y) { return exactstep::squareproducts<V>(x, y); }
  static exactstep::quickbounds<V> bounds(real cr, real ci) { return exactstep::rangebounds<V>(cr, ci); }
  static void quickstep(real& zr, real& zi, real cr, real ci, const exactstep::quickbounds<V>& b,
                        const exactstep::products<V>& p, mask& vouched) {
    exactstep::quickstep<V>(zr, zi, cr, ci, b, p, vouched);
  }
  // The escape test and the step of each entry, exactly: where the double
  // form cannot vouch, through the model.
  template <class R>
  [[gnu::noinline]] static void redo(R& r) {
    constexpr int W = V::WIDTH;
    for (int i = 0; i < r.count; i += W) {
      const real x = V::load(r.zr + i), y = V::load(r.zi + i), cr = V::load(r.cr + i), ci = V::load(r.ci + i);
      const auto p = exactstep::squareproducts<V>(x, y);
      mask unsure, left;
      const unsigned out = V::bits(exactstep::escapes<V>(p, unsure));
      real fr = x, fi = y;
      exactstep::fullstep<V>(fr, fi, cr, ci, p, left);
      V::store(r.outr + i, fr);
      V::store(r.outi + i, fi);
      const unsigned uncertain = V::bits(unsure), modelled = V::bits(left);
      for (int j = 0; j < W; ++j) {
        r.escaped[i + j] = (uncertain >> j & 1) ? modelescaped(r.zr[i + j], r.zi[i + j]) : (out >> j & 1);
        if (modelled >> j & 1) {
          r.outr[i + j] = r.zr[i + j];
          r.outi[i + j] = r.zi[i + j];
          modelstep(r.outr[i + j], r.outi[i + j], r.cr[i + j], r.ci[i + j]);
        }
      }
    }
  }
};

// Plain double arithmetic, not the numeric model: the same loop without
// exactness, the ceiling the exact form is measured against.
template <class V>
struct plainform {
  using real = typename V::real;
  using mask = typename V::mask;
  static exactstep::products<V> products(real x, real y) {
    exactstep::products<V> p;
    p.h1 = x * x;
    p.h2 = y * y;
    p.h3 = x * y;
    p.t = p.h1 + p.h2;
    return p;
  }
  // No range: the ceiling the loop gives it is the candidates' threshold.
  static exactstep::quickbounds<V> bounds(real, real) { return {real(0.0), real(0.0), real(__builtin_inf())}; }
  static void quickstep(real& zr, real& zi, real cr, real ci, const exactstep::quickbounds<V>& b,
                        const exactstep::products<V>& p, mask& vouched) {
    vouched = V::notless(b.high, p.t);
    zr = (p.h1 - p.h2) + cr;
    zi = (p.h3 + p.h3) + ci;
  }
  template <class R>
  [[gnu::noinline]] static void redo(R& r) {
    for (int i = 0; i < r.count; ++i) {
      const double x = r.zr[i], y = r.zi[i];
      r.escaped[i] = x * x + y * y > 10.0;
      r.outr[i] = (x * x - y * y) + r.cr[i];
      r.outi[i] = (x * y + x * y) + r.ci[i];
    }
  }
};

// The end of a block that some lane needs: the flagged steps redone, each
// lane settled as the opening comment says, the lanes at the bound tested,
// the orbits done left and their lanes refilled, the saved z renewed when
// due. s holds the block's last z and the saved z it was tested against;
// before is the steps the lanes took in this call's earlier blocks since
// s.n was last brought up to date, and flagged the live lanes some step
// flagged. Answers the live lanes.
template <class S, class F>
[[gnu::noinline]] unsigned settleblock(lanestate<S>& s, const blockrecord<S>& b, int steps, int before,
                                       unsigned live, unsigned flagged, bool renew, bool atbound, orbitjob& job,
                                       orbitcursor& queue) {
  constexpr int W = S::WIDTH, LANES = S::LANES;
  redone<LANES * S::BLOCK + W> r;
  // Each flagged lane's flagged steps in order, up to the first that is a
  // candidate to end it (near escape, or back at its saved z): whatever
  // that step's tests answer, the lane is settled there.
  const std::uint64_t within = steps == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << steps) - 1;
  unsigned last = 0;
  for (unsigned m = flagged; m != 0; m &= m - 1) {
    const int lane = __builtin_ctz(m);
    for (std::uint64_t ks = flaggedsteps<S::BLOCK>(b.flagged[lane / W], lane % W) & within; ks != 0; ks &= ks - 1) {
      const int k = __builtin_ctzll(ks), i = r.count++;
      const double zr = b.zr[k][lane], zi = b.zi[k][lane];
      r.zr[i] = zr;
      r.zi[i] = zi;
      r.cr[i] = s.cr[lane];
      r.ci[i] = s.ci[lane];
      r.lane[i] = static_cast<signed char>(lane);
      r.step[i] = static_cast<signed char>(k);
      if (zr * zr + zi * zi > NEARTEN || (b.zr[k + 1][lane] == s.savedr[lane] && b.zi[k + 1][lane] == s.savedi[lane])) {
        last |= 1u << lane;
        break;
      }
    }
  }
  for (int i = r.count; i % W != 0; ++i) {  // a whole last vector
    r.zr[i] = r.zr[0];
    r.zi[i] = r.zi[0];
    r.cr[i] = r.cr[0];
    r.ci[i] = r.ci[0];
  }
  F::redo(r);
  // The lanes settled before the block's end, after kept[lane] of its
  // steps: those whose orbit ended there, and those that go on from the
  // exact z there. Every other lane kept the whole block.
  unsigned settled = 0, done = 0;
  orbitstate state[LANES];
  int kept[LANES];
  for (int i = 0; i < r.count; ++i) {
    const int lane = r.lane[i], k = r.step[i];
    if (settled >> lane & 1) continue;
    const double nextr = r.outr[i], nexti = r.outi[i];
    if (r.escaped[i] != 0) {
      state[lane] = orbitstate::escaped;
      s.zr[lane] = r.zr[i];
      s.zi[lane] = r.zi[i];
      kept[lane] = k;
      done |= 1u << lane;
    } else if (nextr == s.savedr[lane] && nexti == s.savedi[lane]) {
      state[lane] = orbitstate::captive;
      s.zr[lane] = nextr;
      s.zi[lane] = nexti;
      kept[lane] = k + 1;
      done |= 1u << lane;
    } else if ((last >> lane & 1) || !samebits(nextr, b.zr[k + 1][lane]) || !samebits(nexti, b.zi[k + 1][lane])) {
      s.zr[lane] = nextr;
      s.zi[lane] = nexti;
      kept[lane] = k + 1;
    } else {
      continue;
    }
    settled |= 1u << lane;
  }
  for (int lane = 0; lane < LANES; ++lane) s.n[lane] += before + steps;
  for (unsigned m = settled; m != 0; m &= m - 1) {
    const int lane = __builtin_ctz(m);
    s.n[lane] -= steps - kept[lane];
  }
  // The lanes at the bound, tested there exactly.
  if (atbound)
    for (unsigned m = live & ~done; m != 0; m &= m - 1) {
      const int lane = __builtin_ctz(m);
      if (s.n[lane] != job.bound) continue;
      const auto p = exactstep::squareproducts<lanes::scalar>(s.zr[lane], s.zi[lane]);
      state[lane] = testescape<lanes::scalar>(p, s.zr[lane], s.zi[lane]) ? orbitstate::escaped : orbitstate::open;
      done |= 1u << lane;
    }
  if (renew)
    for (int lane = 0; lane < LANES; ++lane) {
      s.savedr[lane] = s.zr[lane];
      s.savedi[lane] = s.zi[lane];
    }
  for (unsigned m = done; m != 0; m &= m - 1) {
    const int lane = __builtin_ctz(m);
    orbit o;
    o.zr = s.zr[lane];
    o.zi = s.zi[lane];
    o.n = s.n[lane];
    o.state = state[lane];
    leaveorbit(job, s.slot[lane], o);
    if (!filllane(s, lane, job, queue)) live &= ~(1u << lane);
  }
  return live;
}

template <class S, class F>
void advancelanes(orbitjob& job) {
  using V = typename S::lane;
  using real = typename V::real;
  constexpr int W = S::WIDTH, LANES = S::LANES, GROUPS = S::GROUPS, BLOCK = S::BLOCK;
  constexpr unsigned ALL = LANES == 32 ? ~0u : (1u << LANES) - 1;
  orbitcursor queue{&job.queue};
  const std::int32_t bound = job.bound;
  lanestate<S> s;
  blockrecord<S> b;
  unsigned live = 0;
  for (int k = 0; k < LANES; ++k)
    if (filllane(s, k, job, queue)) live |= 1u << k;
  const real nearten(NEARTEN);
  // Brent's schedule, shared by all lanes: counted in blocks of this call.
  std::int64_t blocks = 0, renewal = 1;
  while (live != 0) {
    if (live != ALL) shadowidle(s);
    std::int32_t left = bound;  // steps until the first lane reaches the bound
    for (int k = 0; k < LANES; ++k)
      if (live >> k & 1) left = bound - s.n[k] < left ? bound - s.n[k] : left;
    real zr[GROUPS], zi[GROUPS], savedr[GROUPS], cr[GROUPS], ci[GROUPS];
    exactstep::quickbounds<V> bounds[GROUPS];
    for (int v = 0; v < GROUPS; ++v) {
      zr[v] = V::load(s.zr + W * v);
      zi[v] = V::load(s.zi + W * v);
      savedr[v] = V::load(s.savedr + W * v);
      cr[v] = V::load(s.cr + W * v);
      ci[v] = V::load(s.ci + W * v);
      // The quick step flags every lane whose t passes its ceiling, so a
      // ceiling no higher than the candidates' threshold makes that test
      // the candidates' too. A flag more is no harm: the block's end
      // redoes the step exactly.
      bounds[v] = F::bounds(cr[v], ci[v]);
      bounds[v].high = V::min(bounds[v].high, nearten);
    }
    int taken = 0, steps = 0;
    unsigned flagged = 0;
    bool renew = false;
    for (;;) {
      steps = left - taken < BLOCK ? left - taken : BLOCK;
      unsigned seen = 0;
      for (int k = 0; k < steps; ++k) {
#pragma GCC unroll 4
        for (int v = 0; v < GROUPS; ++v) {
          V::store(b.zr[k] + W * v, zr[v]);
          V::store(b.zi[k] + W * v, zi[v]);
          typename V::mask vouched;
          F::quickstep(zr[v], zi[v], cr[v], ci[v], bounds[v], F::products(zr[v], zi[v]), vouched);
          // A candidate for the cycle test where the new real part is its
          // saved value's; the block's end compares both parts.
          vouched = V::andnotequal(vouched, zr[v], savedr[v]);
          const unsigned here = ~V::bits(vouched) & ((1u << W) - 1);
          b.flagged[v][k] = static_cast<std::uint8_t>(here);
          seen |= here << (W * v);
        }
      }
      taken += steps;
      renew = ++blocks == renewal;
      if (renew) renewal *= 2;
      flagged = seen & live;
      if (flagged != 0 || taken == left) break;
      if (renew)
        for (int v = 0; v < GROUPS; ++v) {
          savedr[v] = zr[v];
          V::store(s.savedi + W * v, zi[v]);
        }
    }
    for (int v = 0; v < GROUPS; ++v) {
      V::store(b.zr[steps] + W * v, zr[v]);
      V::store(b.zi[steps] + W * v, zi[v]);
      V::store(s.zr + W * v, zr[v]);
      V::store(s.zi + W * v, zi[v]);
      V::store(s.savedr + W * v, savedr[v]);
    }
    live = settleblock<S, F>(s, b, steps, taken - steps, live, flagged, renew, taken == left, job, queue);
  }
}

}  // namespace laneloop
}  // namespace
}  // namespace zoomqt
