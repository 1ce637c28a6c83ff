// The orbit kernel in AVX2 registers: four orbits side by side, each lane
// refilled from the list as soon as its orbit is done. Built with AVX2 and
// FMA for this file only and called only where the processor has them.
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

namespace zoomqt {
namespace {

using V = lanes::avx2;
using real = V::real;
constexpr int LANES = 4;

// The four lanes' state, spilled to memory when lanes change hands.
struct lanestate {
  alignas(32) double zr[LANES], zi[LANES], cr[LANES], ci[LANES];
  alignas(32) double savedr[LANES], savedi[LANES], n[LANES], power[LANES], lambda[LANES];
  std::int32_t slot[LANES];  // orbit index, or -1 for an idle lane
};

// Takes the next open orbit that is not already done at its first test;
// answers false when the list is exhausted.
bool filllane(lanestate& s, int lane, orbit* orbits, const std::int32_t* list, std::size_t count,
              std::size_t& next, std::int32_t bound) {
  while (next < count) {
    const std::int32_t i = list[next++];
    orbit& o = orbits[i];
    if (o.state != orbitstate::open || o.n >= bound) continue;
    if (o.n == 0) {
      // The first iteration and its test, one orbit at a time.
      advanceone<lanes::scalar>(o, 1);
      if (o.state != orbitstate::open || o.n >= bound) continue;
    }
    s.zr[lane] = o.zr;
    s.zi[lane] = o.zi;
    s.cr[lane] = o.cr;
    s.ci[lane] = o.ci;
    s.savedr[lane] = o.zr;
    s.savedi[lane] = o.zi;
    s.n[lane] = o.n;
    s.power[lane] = 1;
    s.lambda[lane] = 0;
    s.slot[lane] = i;
    return true;
  }
  s.slot[lane] = -1;
  return false;
}

}  // namespace

void advanceorbitsavx2(orbit* orbits, const std::int32_t* list, std::size_t count, std::int32_t bound) {
  lanestate s;
  std::size_t next = 0;
  int live = 0;
  for (int k = 0; k < LANES; ++k) live += filllane(s, k, orbits, list, count, next, bound) ? 1 : 0;
  const real limit(static_cast<double>(bound)), one(1.0), two(2.0), zero(0.0);
  while (live == LANES) {
    real zr = _mm256_load_pd(s.zr), zi = _mm256_load_pd(s.zi);
    const real cr = _mm256_load_pd(s.cr), ci = _mm256_load_pd(s.ci);
    real savedr = _mm256_load_pd(s.savedr), savedi = _mm256_load_pd(s.savedi);
    real n = _mm256_load_pd(s.n), power = _mm256_load_pd(s.power), lambda = _mm256_load_pd(s.lambda);
    auto p = exactstep::squareproducts<V>(zr, zi);
    int done = 0;
    while (done == 0) {
      V::mask rare;
      const real xr = zr, xi = zi;
      exactstep::step<V>(zr, zi, cr, ci, p, rare);
      if (V::any(rare)) {
        const int flagged = V::bits(rare);
        alignas(32) double r[LANES], i[LANES], x[LANES], y[LANES], a[LANES], b[LANES];
        _mm256_store_pd(r, zr.v);
        _mm256_store_pd(i, zi.v);
        _mm256_store_pd(x, xr.v);
        _mm256_store_pd(y, xi.v);
        _mm256_store_pd(a, cr.v);
        _mm256_store_pd(b, ci.v);
        for (int k = 0; k < LANES; ++k)
          if (flagged & (1 << k)) {
            r[k] = x[k];
            i[k] = y[k];
            modelstep(r[k], i[k], a[k], b[k]);
          }
        zr = _mm256_load_pd(r);
        zi = _mm256_load_pd(i);
      }
      n = n + one;
      p = exactstep::squareproducts<V>(zr, zi);
      V::mask rareout;
      int outbits = V::bits(exactstep::escapes<V>(p, rareout));
      if (V::any(rareout)) {
        const int flagged = V::bits(rareout);
        alignas(32) double r[LANES], i[LANES];
        _mm256_store_pd(r, zr.v);
        _mm256_store_pd(i, zi.v);
        for (int k = 0; k < LANES; ++k)
          if (flagged & (1 << k)) outbits = modelescaped(r[k], i[k]) ? outbits | (1 << k) : outbits & ~(1 << k);
      }
      const V::mask captive = V::equal(zr, savedr) & V::equal(zi, savedi);
      lambda = lambda + one;
      const V::mask save = V::equal(lambda, power);
      savedr = V::select(save, zr, savedr);
      savedi = V::select(save, zi, savedi);
      power = V::select(save, power * two, power);
      lambda = V::select(save, zero, lambda);
      done = outbits | V::bits(captive | V::equal(n, limit));
      if (done != 0) {
        _mm256_store_pd(s.zr, zr.v);
        _mm256_store_pd(s.zi, zi.v);
        _mm256_store_pd(s.savedr, savedr.v);
        _mm256_store_pd(s.savedi, savedi.v);
        _mm256_store_pd(s.n, n.v);
        _mm256_store_pd(s.power, power.v);
        _mm256_store_pd(s.lambda, lambda.v);
        const int escapedlanes = outbits, captivelanes = V::bits(captive);
        for (int k = 0; k < LANES; ++k) {
          if (!(done & (1 << k))) continue;
          orbit& o = orbits[s.slot[k]];
          o.zr = s.zr[k];
          o.zi = s.zi[k];
          o.n = static_cast<std::int32_t>(s.n[k]);
          o.state = (escapedlanes & (1 << k))   ? orbitstate::escaped
                    : (captivelanes & (1 << k)) ? orbitstate::captive
                                                : orbitstate::open;
          if (!filllane(s, k, orbits, list, count, next, bound)) --live;
        }
      }
    }
  }
  // The last few orbits one at a time, from where their lanes left them.
  for (int k = 0; k < LANES; ++k) {
    if (s.slot[k] < 0) continue;
    orbit& o = orbits[s.slot[k]];
    o.zr = s.zr[k];
    o.zi = s.zi[k];
    o.n = static_cast<std::int32_t>(s.n[k]);
    advanceone<lanes::scalar>(o, bound);
  }
}

}  // namespace zoomqt
