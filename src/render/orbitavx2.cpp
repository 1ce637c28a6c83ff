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
  static void step(real& zr, real& zi, real cr, real ci, const exactstep::products<V>& p, V::mask& rare) {
    exactstep::step<V>(zr, zi, cr, ci, p, rare);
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
  static void step(real& zr, real& zi, real cr, real ci, const exactstep::products<V>& p, V::mask& rare) {
    rare = V::less(p.t, real(-1.0));
    zr = (p.h1 - p.h2) + cr;
    zi = (p.h3 + p.h3) + ci;
  }
};

template <class F>
void advancewith(orbitjob& job) {
  orbitcursor queue{&job.queue};
  const std::int32_t bound = job.bound;
  lanestate s;
  for (int k = 0; k < LANES; ++k) filllane(s, k, job, queue);
  const real limit(static_cast<double>(bound)), nearten(10.0 - 0x1p-40);
  // Brent's schedule, shared by all lanes: saved z is renewed after 1, 2, 4,
  // ... steps of this call. Any earlier value of the orbit serves.
  std::int64_t steps = 0, renew = 1;
  while (shadowidle(s)) {
    real zr[GROUPS], zi[GROUPS], savedr[GROUPS], savedi[GROUPS];
    // Steps until the first lane reaches the bound.
    double left = bound;
    for (int k = 0; k < LANES; ++k) left = s.n[k] > bound - left ? bound - s.n[k] : left;
    for (int v = 0; v < GROUPS; ++v) {
      zr[v] = _mm256_load_pd(s.zr + WIDTH * v);
      zi[v] = _mm256_load_pd(s.zi + WIDTH * v);
      savedr[v] = _mm256_load_pd(s.savedr + WIDTH * v);
      savedi[v] = _mm256_load_pd(s.savedi + WIDTH * v);
    }
    int done[GROUPS], escapedbits[GROUPS], captivebits[GROUPS];
    double taken = 0;
    for (;;) {
      // z of every lane has had entry n + taken iterations. Each group is
      // tested and stepped in one pass, the groups' chains overlapping; the
      // new z is kept only when no lane may be done.
      real newr[GROUPS], newi[GROUPS];
      int candidates = 0, rarestep[GROUPS], anyrare = 0;
#pragma GCC unroll 4
      for (int v = 0; v < GROUPS; ++v) {
        const auto p = F::products(zr[v], zi[v]);
        candidates |= V::bits(V::less(nearten, p.t) | (V::equal(zr[v], savedr[v]) & V::equal(zi[v], savedi[v])));
        newr[v] = zr[v];
        newi[v] = zi[v];
        V::mask rare;
        F::step(newr[v], newi[v], _mm256_load_pd(s.cr + WIDTH * v), _mm256_load_pd(s.ci + WIDTH * v), p, rare);
        rarestep[v] = V::bits(rare);
        anyrare |= rarestep[v];
      }
      if (candidates != 0 || taken == left) {
        // Some lane may be done: decide exactly, on the z before this step.
        int anydone = 0;
        for (int v = 0; v < GROUPS; ++v) {
          const real n = _mm256_add_pd(_mm256_load_pd(s.n + WIDTH * v), _mm256_set1_pd(taken));
          const auto p = F::products(zr[v], zi[v]);
          V::mask rare;
          escapedbits[v] = V::bits(F::escapes(p, rare));
          if (V::any(rare)) escapedbits[v] = redoescapes(V::bits(rare), escapedbits[v], zr[v], zi[v]);
          captivebits[v] = V::bits(V::equal(zr[v], savedr[v]) & V::equal(zi[v], savedi[v]));
          done[v] = escapedbits[v] | captivebits[v] | V::bits(V::equal(n, limit));
          anydone |= done[v];
        }
        if (anydone != 0) break;
      }
      if (++steps == renew) {
        renew *= 2;
        for (int v = 0; v < GROUPS; ++v) {
          savedr[v] = zr[v];
          savedi[v] = zi[v];
        }
      }
      if (anyrare != 0)
        for (int v = 0; v < GROUPS; ++v)
          if (rarestep[v] != 0)
            redosteps(rarestep[v], newr[v], newi[v], zr[v], zi[v], _mm256_load_pd(s.cr + WIDTH * v),
                      _mm256_load_pd(s.ci + WIDTH * v));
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
