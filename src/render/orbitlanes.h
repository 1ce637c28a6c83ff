// The portable orbit kernel's loop in its model and split forms
// (render/orbit.cpp chooses): LANES orbits side by side, each in a lane of
// its own and stepped in turn, so that the long chain of dependent
// roundings of one orbit's step overlaps the others' (the processor runs
// the steps of different lanes at once). A lane is refilled from the queue
// as soon as its orbit ends; once the queue is used up, an idle lane
// shadows a live one, its results dropped.
//
// A lane is stepped by a step form F, which advances z by one step and
// tests the new z:
//   modelsteps     the numeric model itself, in `extended`: where that is
//                  the x87 unit's long double, a step is a handful of x87
//                  operations and the four stores that round to double,
//                  with no error terms to form (the portable kernel on x86);
//   exactsteps<L>  the exact double step over the scalar lane L
//                  (render/exactstep.h), its steps left to the model where
//                  it cannot vouch, as advanceone takes them (with
//                  lanes::splitscalar, the portable kernel where neither an
//                  FMA instruction nor the x87 unit is at hand).
//
// Why every result is the model's. modelsteps computes each step as
// iteratestep and each test as escaped (render/escapetime.h) do, operation
// for operation, the same roundings in the same order; exactsteps<L> is the
// model's by render/exactstep.h's opening comment, as advanceone is. Each
// lane's tests and their order are advanceone's (render/orbitadvance.h):
// the first iteration from z = 0 as it takes it, then the test of z; after
// each step the escape test of the new z, then the cycle test against the
// saved z, renewed on Brent's schedule from the z the orbit was taken up
// with, then the bound. The lanes never meet, so each orbit ends where
// advanceone ends it, with the same count, state and z.
#pragma once

#include <cstdint>

#include "render/exactstep.h"
#include "render/numeric.h"
#include "render/orbit.h"
#include "render/orbitadvance.h"

namespace zoomqt {
// Internal linkage, as the other kernels' headers (render/exactstep.h).
namespace {
namespace orbitlanes {

// The model's step and test, in `extended`.
struct modelsteps {
  static constexpr int LANES = 4;  // the fastest measured (docs/speed.md)
  struct carried {};               // nothing beyond z and c

  // The escape test of z, escaped's.
  static bool escapes(double zr, double zi) { return extended(zr) * zr + extended(zi) * zi > extended(10.0); }

  static bool start(double zr, double zi, double, double, carried&) { return escapes(zr, zi); }

  // z <- z^2 + c, iteratestep's; answers the escape test of the new z.
  static bool stepandtest(double& zr, double& zi, double cr, double ci, carried&) {
    const double re = todouble(extended(zr) * zr - extended(zi) * zi);
    const double im = todouble(extended(zr) * zi + extended(zi) * zr);
    zr = todouble(extended(cr) + re);
    zi = todouble(extended(ci) + im);
    return escapes(zr, zi);
  }
};

// The exact double step over the scalar lane L, as advanceone takes it.
template <class L>
struct exactsteps {
  static constexpr int LANES = 3;  // the fastest measured (docs/speed.md)
  // The products of z, which its test and its step share, and c's range
  // bounds.
  struct carried {
    exactstep::products<L> p;
    exactstep::quickbounds<L> b;
  };

  static bool start(double zr, double zi, double cr, double ci, carried& k) {
    k.b = exactstep::rangebounds<L>(cr, ci);
    k.p = exactstep::squareproducts<L>(zr, zi);
    return testescape<L>(k.p, zr, zi);
  }

  static bool stepandtest(double& zr, double& zi, double cr, double ci, carried& k) {
    typename L::mask rare = 0;
    const double x = zr, y = zi;
    exactstep::step<L>(zr, zi, cr, ci, k.b, k.p, rare);
    if (L::any(rare)) {
      zr = x;
      zi = y;
      modelstep(zr, zi, cr, ci);
    }
    k.p = exactstep::squareproducts<L>(zr, zi);
    return testescape<L>(k.p, zr, zi);
  }
};

// One orbit in a lane: z after n iterations, what the form carries, the
// saved z of the cycle test and its schedule; slot -1 for an idle lane.
template <class F>
struct lane {
  double zr = 0, zi = 0, cr = 0, ci = 0, savedr = 0, savedi = 0;
  typename F::carried carried{};
  std::int32_t n = 0, power = 1, lambda = 0, slot = -1;
};

// Takes the next open orbit from the queue into the lane and tests its z,
// as advanceone does before its loop; an orbit that ends there is left.
// Answers false, the lane idle, when the queue is used up.
template <class F>
bool filllane(lane<F>& l, orbitjob& job, orbitcursor& queue) {
  for (std::int32_t i = queue.take(); i >= 0; i = queue.take()) {
    orbit o = takeorbit(job, i);
    if (o.state != orbitstate::open || o.n >= job.bound) continue;
    if (o.n == 0) {
      if (plainstart(o)) {
        o.zr = o.cr;
        o.zi = o.ci;
      } else {
        modelstep(o.zr, o.zi, o.cr, o.ci);
      }
      o.n = 1;
    }
    const bool out = F::start(o.zr, o.zi, o.cr, o.ci, l.carried);
    if (out || o.n >= job.bound) {
      o.state = out ? orbitstate::escaped : orbitstate::open;
      leaveorbit(job, i, o);
      continue;
    }
    l.zr = l.savedr = o.zr;
    l.zi = l.savedi = o.zi;
    l.cr = o.cr;
    l.ci = o.ci;
    l.n = o.n;
    l.power = 1;
    l.lambda = 0;
    l.slot = i;
    return true;
  }
  l.slot = -1;
  return false;
}

// The tests after a step that a lane needs beyond the quick look: its
// orbit ended (escaped at the step, back at the saved z, or at the bound)
// and the lane refilled, or its saved z renewed. Answers whether the lane
// is live.
template <class F>
[[gnu::noinline]] bool settlelane(lane<F>& l, bool out, orbitjob& job, orbitcursor& queue) {
  orbitstate state = orbitstate::open;
  if (out) {
    state = orbitstate::escaped;
  } else if (l.zr == l.savedr && l.zi == l.savedi) {
    state = orbitstate::captive;
  } else if (l.lambda == l.power) {
    l.savedr = l.zr;
    l.savedi = l.zi;
    l.power *= 2;
    l.lambda = 0;
  }
  if (state == orbitstate::open && l.n < job.bound) return true;
  orbit o;
  o.zr = l.zr;
  o.zi = l.zi;
  o.n = l.n;
  o.state = state;
  leaveorbit(job, l.slot, o);
  return filllane(l, job, queue);
}

// Every idle lane a copy of a live one, so that it steps values like the
// live lanes' (not z = 0 at c = 0, which the exact step leaves to the
// model); some lane is live.
template <class F, int LANES>
void shadowidle(lane<F> (&s)[LANES]) {
  int live = 0;
  while (s[live].slot < 0) ++live;
  for (lane<F>& l : s)
    if (l.slot < 0) {
      l = s[live];
      l.slot = -1;
    }
}

template <class F>
void advancelanes(orbitjob& job) {
  constexpr int LANES = F::LANES;
  orbitcursor queue{&job.queue};
  const std::int32_t bound = job.bound;
  lane<F> s[LANES];
  int live = 0;
  for (lane<F>& l : s) live += filllane(l, job, queue) ? 1 : 0;
  if (live > 0 && live < LANES) shadowidle(s);
  while (live > 0) {
    bool out[LANES];
#pragma GCC unroll 8
    for (int k = 0; k < LANES; ++k) out[k] = F::stepandtest(s[k].zr, s[k].zi, s[k].cr, s[k].ci, s[k].carried);
    bool idled = false;
#pragma GCC unroll 8
    for (int k = 0; k < LANES; ++k) {
      lane<F>& l = s[k];
      if (l.slot < 0) continue;
      ++l.n;
      ++l.lambda;
      if (out[k] || (l.zr == l.savedr && l.zi == l.savedi) || l.lambda == l.power || l.n >= bound) {
        if (!settlelane(l, out[k], job, queue)) {
          --live;
          idled = true;
        }
      }
    }
    if (idled && live > 0) shadowidle(s);
  }
}

}  // namespace orbitlanes
}  // namespace
}  // namespace zoomqt
