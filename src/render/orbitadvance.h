// One orbit advanced with the exact double step (render/exactstep.h) over a
// lane type, with Brent's cycle test: an orbit that returns exactly to an
// earlier z repeats it forever, all of it already tested, and never escapes.
#pragma once

#include "render/exactstep.h"
#include "render/orbit.h"

namespace zoomqt {
// Internal linkage: compiled under different instruction sets in different
// files (see render/exactstep.h).
namespace {

// The first iteration from z = 0: z becomes c exactly when both parts of c
// are normal and not 0 (0*0 - 0*0 = +0 and c + 0 = c).
inline bool plainstart(const orbit& o) {
  const double tiny = 0x1p-200;
  return (o.cr < -tiny || o.cr > tiny) && (o.ci < -tiny || o.ci > tiny);
}

template <class L>
inline bool testescape(const exactstep::products<L>& p, double zr, double zi) {
  typename L::mask rare = 0;
  const bool out = L::any(exactstep::escapes<L>(p, rare));
  return L::any(rare) ? modelescaped(zr, zi) : out;
}

// Pixel i's orbit as a round takes it up: from z = 0, or where the round
// before left it open.
inline orbit takeorbit(const orbitjob& job, std::int32_t i) {
  const orbitframe& f = job.frame;
  orbit o = startorbit(f.res[i % f.height], f.ims[i / f.height]);
  if (job.resume) {
    const orbitresult r = f.results[i];
    o.state = resultstate(r);
    o.n = resultcount(r);
    o.zr = f.openzr[i];
    o.zi = f.openzi[i];
  }
  return o;
}

// Leaves pixel i's result, and its z when it is still open.
inline void leaveorbit(const orbitjob& job, std::int32_t i, const orbit& o) {
  const orbitframe& f = job.frame;
  f.results[i] = packresult(o.state, o.n);
  if (o.state == orbitstate::open) {
    f.openzr[i] = o.zr;
    f.openzi[i] = o.zi;
  }
}

// Advances one orbit with scalar lanes (L::real is double).
template <class L>
inline void advanceone(orbit& o, std::int32_t bound) {
  if (o.state != orbitstate::open || o.n >= bound) return;
  double zr = o.zr, zi = o.zi;
  std::int32_t n = o.n;
  if (n == 0) {
    if (plainstart(o)) {
      zr = o.cr;
      zi = o.ci;
    } else {
      modelstep(zr, zi, o.cr, o.ci);
    }
    n = 1;
  }
  auto p = exactstep::squareproducts<L>(zr, zi);
  orbitstate state = testescape<L>(p, zr, zi) ? orbitstate::escaped : orbitstate::open;
  double savedr = zr, savedi = zi;
  std::int32_t power = 1, lambda = 0;
  const auto bounds = exactstep::rangebounds<L>(o.cr, o.ci);
  while (state == orbitstate::open && n < bound) {
    typename L::mask rare = 0;
    const double xr = zr, xi = zi;
    exactstep::step<L>(zr, zi, o.cr, o.ci, bounds, p, rare);
    if (L::any(rare)) {
      zr = xr;
      zi = xi;
      modelstep(zr, zi, o.cr, o.ci);
    }
    ++n;
    p = exactstep::squareproducts<L>(zr, zi);
    if (testescape<L>(p, zr, zi)) {
      state = orbitstate::escaped;
    } else if (zr == savedr && zi == savedi) {
      state = orbitstate::captive;
    } else if (++lambda == power) {
      savedr = zr;
      savedi = zi;
      power *= 2;
      lambda = 0;
    }
  }
  o.zr = zr;
  o.zi = zi;
  o.n = n;
  o.state = state;
}

// The kernel of one orbit at a time: every orbit it takes from the job's
// queue advanced with scalar lanes L.
template <class L>
void advanceeach(orbitjob& job) {
  orbitcursor cursor{&job.queue};
  for (std::int32_t i = cursor.take(); i >= 0; i = cursor.take()) {
    orbit o = takeorbit(job, i);
    if (o.state != orbitstate::open || o.n >= job.bound) continue;
    advanceone<L>(o, job.bound);
    leaveorbit(job, i, o);
  }
}

}  // namespace
}  // namespace zoomqt
