// The orbit kernel in AVX2 registers: GROUPS vectors of four orbits side by
// side, independent, so that one vector's long chain of dependent roundings
// overlaps the others'. A lane is refilled from the list as soon as its
// orbit is done; once the list is used up, idle lanes shadow a live one.
// Built with AVX2 and FMA for this file only, and called only where the
// processor has them.
//
// The step is the same text as the portable kernel's (render/exactstep.h);
// a lane the exact double form flags is redone through the extended model,
// so every lane's z is the model's, whatever its neighbours do. No standard
// library templates here: their copies built for AVX2 could be merged with
// the portable ones.
//
// The common step is the quick step alone, with one test for all lanes:
// the OR of the quick step's flags and the cycle test, one movemask, one
// branch. Only a step where some lane is flagged, may have escaped or met
// its saved z, or reaches the bound gets the close look (out of line, on a
// copy of the lanes, so that the loop keeps its state in registers): the
// exact escape and cycle tests on z before the step, and the flagged lanes'
// new z redone by the full step and, where that cannot vouch, by the model.
// So each lane gets exactly the z and the end the step-by-step form gives.
// The candidates' test (t > 10 - 2^-40, as before) needs no compare of its
// own: each lane's ceiling on t is lowered to at most that threshold, and
// the quick step flags every lane whose t passes its ceiling. That is sound
// because flagging is: a lane flagged only for that is a candidate to the
// close look, and if it is not done its new z is the full step's, exact.
// The range bounds, which depend on c alone, are formed once a round.
#include <immintrin.h>

#include "render/exactstep.h"
#include "render/laneavx2.h"
#include "render/lanescalar.h"
#include "render/orbit.h"
#include "render/orbitadvance.h"
#include "render/orbittesthooks.h"

namespace zoomqt {
namespace {

using V = lanes::avx2;
using real = V::real;
constexpr int WIDTH = 4;
constexpr int GROUPS = 2;
constexpr int LANES = WIDTH * GROUPS;

// The lanes' state, spilled to memory when lanes change hands. A lane's
// saved z is an earlier value of its orbit (Brent's cycle test), or NaN,
// which equals nothing, right after the lane is filled.
struct lanestate {
  alignas(32) double zr[LANES], zi[LANES], cr[LANES], ci[LANES], savedr[LANES], savedi[LANES], n[LANES];
  std::int32_t slot[LANES];  // orbit index, or -1 for an idle lane
};

// Takes the next open orbit that is not already done at its first test;
// answers false when the list is used up.
bool filllane(lanestate& s, int lane, orbitjob& job, orbitcursor& queue) {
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
    s.savedr[lane] = __builtin_nan("");
    s.savedi[lane] = __builtin_nan("");
    s.n[lane] = o.n;
    s.slot[lane] = i;
    return true;
  }
  s.slot[lane] = -1;
  return false;
}

// Gives every idle lane a live lane to shadow: the same orbit computed twice,
// so it brings no steps of its own to the extended model; its result is
// dropped. Answers false when no lane is live.
bool shadowidle(lanestate& s) {
  int live = -1;
  for (int k = 0; k < LANES; ++k)
    if (s.slot[k] >= 0) live = k;
  if (live < 0) return false;
  for (int k = 0; k < LANES; ++k)
    if (s.slot[k] < 0) {
      s.zr[k] = s.zr[live];
      s.zi[k] = s.zi[live];
      s.cr[k] = s.cr[live];
      s.ci[k] = s.ci[live];
      s.savedr[k] = s.savedr[live];
      s.savedi[k] = s.savedi[live];
      s.n[k] = s.n[live];
    }
  return true;
}

// Redoes the flagged lanes' step from (xr, xi) through the extended model.
void redosteps(int flagged, real& zr, real& zi, real xr, real xi, real cr, real ci) {
  alignas(32) double r[WIDTH], i[WIDTH], x[WIDTH], y[WIDTH], a[WIDTH], b[WIDTH];
  _mm256_store_pd(r, zr.v);
  _mm256_store_pd(i, zi.v);
  _mm256_store_pd(x, xr.v);
  _mm256_store_pd(y, xi.v);
  _mm256_store_pd(a, cr.v);
  _mm256_store_pd(b, ci.v);
  for (int k = 0; k < WIDTH; ++k)
    if (flagged & (1 << k)) {
      r[k] = x[k];
      i[k] = y[k];
      modelstep(r[k], i[k], a[k], b[k]);
    }
  zr = _mm256_load_pd(r);
  zi = _mm256_load_pd(i);
}

// The escape bits of the lanes, the flagged ones decided by the model.
int redoescapes(int flagged, int outbits, real zr, real zi) {
  alignas(32) double r[WIDTH], i[WIDTH];
  _mm256_store_pd(r, zr.v);
  _mm256_store_pd(i, zi.v);
  for (int k = 0; k < WIDTH; ++k)
    if (flagged & (1 << k)) outbits = modelescaped(r[k], i[k]) ? outbits | (1 << k) : outbits & ~(1 << k);
  return outbits;
}

// The exact double form of the numeric model.
struct exactform {
  static exactstep::products<V> products(real x, real y) { return exactstep::squareproducts<V>(x, y); }
  static V::mask escapes(const exactstep::products<V>& p, V::mask& rare) { return exactstep::escapes<V>(p, rare); }
  static exactstep::quickbounds<V> bounds(real cr, real ci) { return exactstep::rangebounds<V>(cr, ci); }
  static void quickstep(real& zr, real& zi, real cr, real ci, const exactstep::quickbounds<V>& b,
                        const exactstep::products<V>& p, V::mask& rare) {
    exactstep::quickstep<V>(zr, zi, cr, ci, b, p, rare);
  }
  // The quick step's flagged lanes redone from z = (x, y) by the full step.
  static void redo(real& zr, real& zi, real x, real y, real cr, real ci, const exactstep::products<V>& p,
                   V::mask& rare) {
    exactstep::redofull<V>(zr, zi, x, y, cr, ci, p, rare);
  }
};

// Plain double arithmetic, not the numeric model: the same loop without
// exactness, the ceiling the exact form is measured against.
struct plainform {
  static exactstep::products<V> products(real x, real y) {
    exactstep::products<V> p;
    p.h1 = x * x;
    p.h2 = y * y;
    p.h3 = x * y;
    p.t = p.h1 + p.h2;
    return p;
  }
  static V::mask escapes(const exactstep::products<V>& p, V::mask& rare) {
    rare = V::less(p.t, real(-1.0));
    return V::less(real(10.0), p.t);
  }
  // No range: the ceiling the loop gives it is the candidates' threshold.
  static exactstep::quickbounds<V> bounds(real, real) {
    return {real(0.0), real(0.0), real(__builtin_inf())};
  }
  static void quickstep(real& zr, real& zi, real cr, real ci, const exactstep::quickbounds<V>& b,
                        const exactstep::products<V>& p, V::mask& rare) {
    rare = V::less(b.high, p.t);
    zr = (p.h1 - p.h2) + cr;
    zi = (p.h3 + p.h3) + ci;
  }
  static void redo(real&, real&, real, real, real, real, const exactstep::products<V>&, V::mask&) {}
};

// A step that needs a closer look, copied out of the loop's registers.
struct lookedstep {
  real zr[GROUPS], zi[GROUPS], savedr[GROUPS], savedi[GROUPS], cr[GROUPS], ci[GROUPS];
  V::mask flagged[GROUPS];  // lanes the quick step flagged
  real newr[GROUPS], newi[GROUPS];
  double taken;
  bool atbound;
  int done[GROUPS], escapedbits[GROUPS], captivebits[GROUPS];
};

// The closer look at step t from z = (zr, zi), its quick step's new z in
// (newr, newi): answers true, with the lanes' done, escaped and captive
// bits, when some lane is done (escaped, back at its saved z, or at the
// bound), decided exactly on z before the step, which is then not taken.
// Otherwise the flagged lanes' new z are redone by the full step and, where
// that cannot vouch, by the model. Out of line, and on copies, so that the
// loop keeps its state in registers for the common step.
template <class F>
[[gnu::noinline]] bool closelook(const lanestate& s, std::int32_t bound, lookedstep& t) {
  const real limit(static_cast<double>(bound)), nearten(10.0 - 0x1p-40);
  exactstep::products<V> p[GROUPS];
  int candidates = 0;
  for (int v = 0; v < GROUPS; ++v) {
    p[v] = F::products(t.zr[v], t.zi[v]);
    candidates |=
        V::bits(V::less(nearten, p[v].t) | (V::equal(t.zr[v], t.savedr[v]) & V::equal(t.zi[v], t.savedi[v])));
  }
  if (candidates != 0 || t.atbound) {
    int anydone = 0;
    for (int v = 0; v < GROUPS; ++v) {
      const real n = _mm256_add_pd(_mm256_load_pd(s.n + WIDTH * v), _mm256_set1_pd(t.taken));
      V::mask unsure;
      t.escapedbits[v] = V::bits(F::escapes(p[v], unsure));
      if (V::any(unsure)) t.escapedbits[v] = redoescapes(V::bits(unsure), t.escapedbits[v], t.zr[v], t.zi[v]);
      t.captivebits[v] = V::bits(V::equal(t.zr[v], t.savedr[v]) & V::equal(t.zi[v], t.savedi[v]));
      t.done[v] = t.escapedbits[v] | t.captivebits[v] | V::bits(V::equal(n, limit));
      anydone |= t.done[v];
    }
    if (anydone != 0) return true;
  }
  for (int v = 0; v < GROUPS; ++v) {
    if (!V::any(t.flagged[v])) continue;
    V::mask left = t.flagged[v];
    F::redo(t.newr[v], t.newi[v], t.zr[v], t.zi[v], t.cr[v], t.ci[v], p[v], left);
    if (V::any(left)) redosteps(V::bits(left), t.newr[v], t.newi[v], t.zr[v], t.zi[v], t.cr[v], t.ci[v]);
  }
  return false;
}

template <class F>
void advancewith(orbitjob& job) {
  orbitcursor queue{&job.queue};
  const std::int32_t bound = job.bound;
  lanestate s;
  for (int k = 0; k < LANES; ++k) filllane(s, k, job, queue);
  const real nearten(10.0 - 0x1p-40);
  // Brent's schedule, shared by all lanes: saved z is renewed after 1, 2, 4,
  // ... steps of this call. Any earlier value of the orbit serves.
  std::int64_t steps = 0, renew = 1;
  while (shadowidle(s)) {
    real zr[GROUPS], zi[GROUPS], savedr[GROUPS], savedi[GROUPS], cr[GROUPS], ci[GROUPS];
    exactstep::quickbounds<V> bounds[GROUPS];
    // Steps until the first lane reaches the bound.
    double left = bound;
    for (int k = 0; k < LANES; ++k) left = s.n[k] > bound - left ? bound - s.n[k] : left;
    for (int v = 0; v < GROUPS; ++v) {
      zr[v] = _mm256_load_pd(s.zr + WIDTH * v);
      zi[v] = _mm256_load_pd(s.zi + WIDTH * v);
      savedr[v] = _mm256_load_pd(s.savedr + WIDTH * v);
      savedi[v] = _mm256_load_pd(s.savedi + WIDTH * v);
      cr[v] = _mm256_load_pd(s.cr + WIDTH * v);
      ci[v] = _mm256_load_pd(s.ci + WIDTH * v);
      // The quick step flags every lane whose t passes its ceiling, so a
      // ceiling no higher than the candidates' threshold makes that test
      // the candidates' too. A flag more is no harm: the close look finds
      // the candidates, and the full step redoes the rest exactly.
      bounds[v] = F::bounds(cr[v], ci[v]);
      bounds[v].high = V::min(bounds[v].high, nearten);
    }
    int done[GROUPS], escapedbits[GROUPS], captivebits[GROUPS];
    double taken = 0;
    for (;;) {
      // z of every lane has had entry n + taken iterations. Each group is
      // stepped by the quick step in one pass, the groups' chains
      // overlapping, and one test for all lanes says whether the step needs
      // a closer look: some lane may be done (a candidate: near escape, back
      // at its saved z, or at the bound) or has its quick step flagged.
      real newr[GROUPS], newi[GROUPS];
      V::mask flagged[GROUPS], attention;
#pragma GCC unroll 4
      for (int v = 0; v < GROUPS; ++v) {
        const auto p = F::products(zr[v], zi[v]);
        newr[v] = zr[v];
        newi[v] = zi[v];
        F::quickstep(newr[v], newi[v], cr[v], ci[v], bounds[v], p, flagged[v]);
        const V::mask here = flagged[v] | (V::equal(zr[v], savedr[v]) & V::equal(zi[v], savedi[v]));
        attention = v == 0 ? here : attention | here;
      }
      if (V::any(attention) || taken == left) {
        lookedstep t;
        for (int v = 0; v < GROUPS; ++v) {
          t.zr[v] = zr[v];
          t.zi[v] = zi[v];
          t.savedr[v] = savedr[v];
          t.savedi[v] = savedi[v];
          t.cr[v] = cr[v];
          t.ci[v] = ci[v];
          t.flagged[v] = flagged[v];
          t.newr[v] = newr[v];
          t.newi[v] = newi[v];
        }
        t.taken = taken;
        t.atbound = taken == left;
        if (closelook<F>(s, bound, t)) {
          for (int v = 0; v < GROUPS; ++v) {
            done[v] = t.done[v];
            escapedbits[v] = t.escapedbits[v];
            captivebits[v] = t.captivebits[v];
          }
          break;
        }
        for (int v = 0; v < GROUPS; ++v) {
          newr[v] = t.newr[v];
          newi[v] = t.newi[v];
        }
      }
      if (++steps == renew) {
        renew *= 2;
        for (int v = 0; v < GROUPS; ++v) {
          savedr[v] = zr[v];
          savedi[v] = zi[v];
        }
      }
      for (int v = 0; v < GROUPS; ++v) {
        zr[v] = newr[v];
        zi[v] = newi[v];
      }
      taken += 1;
    }
    for (int v = 0; v < GROUPS; ++v) {
      _mm256_store_pd(s.zr + WIDTH * v, zr[v].v);
      _mm256_store_pd(s.zi + WIDTH * v, zi[v].v);
      _mm256_store_pd(s.savedr + WIDTH * v, savedr[v].v);
      _mm256_store_pd(s.savedi + WIDTH * v, savedi[v].v);
      _mm256_store_pd(s.n + WIDTH * v, _mm256_add_pd(_mm256_load_pd(s.n + WIDTH * v), _mm256_set1_pd(taken)));
    }
    for (int k = 0; k < LANES; ++k) {
      const int v = k / WIDTH, bit = 1 << (k % WIDTH);
      if (!(done[v] & bit) || s.slot[k] < 0) continue;
      orbit o;
      o.zr = s.zr[k];
      o.zi = s.zi[k];
      o.n = static_cast<std::int32_t>(s.n[k]);
      o.state = (escapedbits[v] & bit)   ? orbitstate::escaped
                : (captivebits[v] & bit) ? orbitstate::captive
                                         : orbitstate::open;
      leaveorbit(job, s.slot[k], o);
      filllane(s, k, job, queue);
    }
  }
}

}  // namespace

void advanceorbitsavx2(orbitjob& job) { advancewith<exactform>(job); }

void plainorbitsavx2(orbitjob& job) { advancewith<plainform>(job); }

void exactstepsavx2(const stepbatch& b) {
  std::size_t k = 0;
  for (; k + WIDTH <= b.count; k += WIDTH) {
    real zr = _mm256_loadu_pd(b.zr + k), zi = _mm256_loadu_pd(b.zi + k), qr = zr, qi = zi;
    const real cr = _mm256_loadu_pd(b.cr + k), ci = _mm256_loadu_pd(b.ci + k);
    const auto p = exactstep::squareproducts<V>(zr, zi);
    V::mask rarestep, rareout, rarequick;
    const int out = V::bits(exactstep::escapes<V>(p, rareout));
    exactstep::step<V>(zr, zi, cr, ci, p, rarestep);
    exactstep::quickstep<V>(qr, qi, cr, ci, p, rarequick);
    _mm256_storeu_pd(b.outr + k, zr.v);
    _mm256_storeu_pd(b.outi + k, zi.v);
    const int rs = V::bits(rarestep), ro = V::bits(rareout), rq = V::bits(rarequick);
    for (int j = 0; j < WIDTH; ++j) {
      b.escaped[k + j] = (out >> j) & 1;
      b.rare[k + j] = static_cast<std::uint8_t>(((rs >> j) & 1) | (((ro >> j) & 1) << 1) | (((rq >> j) & 1) << 2));
    }
  }
  const stepbatch rest{b.zr + k, b.zi + k, b.cr + k, b.ci + k, b.outr + k, b.outi + k, b.escaped + k, b.rare + k,
                       b.count - k};
  exactsteps(rest);
}

}  // namespace zoomqt
