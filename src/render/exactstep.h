// The iteration of the numeric model (render/numeric.h) in plain double
// operations, exact: every value it answers is bit for bit the value the
// extended-format form gives, or it raises the lane's `rare` flag and the
// caller redoes that step through the extended form.
//
// Written once over a lane type L (render/lanescalar.h, one double; or a
// vector of doubles) so the scalar and the vector kernels are the same text.
//
// Why it is exact. Let V be an exact real and h = RN53(V) with V = h + l,
// l a double (TwoProd by FMA, or TwoSum, gives such pairs exactly). While V
// lies in the binade of h, the 64-bit grid there is g = ulp(h) / 2^11, and
//   E(V) = h + RNg(l),   RNg(l) = (l + C) - C,   C = 1.5 * 2^52 * g,
// because l + C lies in [2^52 g, 2^53 g) whose spacing is g, C / g is even
// and h / g is even, so ties go to the same even neighbour in both. Then
//   D(E(V)) = fl(h + RNg(l)),
// one correctly rounded double addition of the exact 64-bit value. V leaves
// the binade of h only when h = 2^k and l pulls V below it, where the grid
// is g / 2; there |l| <= 2^9 g, and both grids put V on the same side of
// the one double midpoint in reach, 2^k - 2^9 g, or on it (a tie that goes
// to 2^k either way). So D(E(V)) = fl(h + RNg(l)) always; only where E(V)
// itself is used must h not be a power of two (else `rare`).
//
// A step from z = x + iy, with both squares at least 2^-400 and within 2^38
// of each other (else `rare`), so nothing is subnormal:
//   A = E(x*x) = h1 + a1, B = E(y*y) = h2 + a2, E(x*y) = h3 + a3.
//   zi' = D(E(2 E(xy))) = 2 fl(h3 + a3)        (doubling is exact)
//   zr' = D(E(A - B)): with (s, e) = TwoSum(h1, -h2), A - B = s + e + a1 - a2.
//     e, a1, a2 are multiples of G = min(g1, g2); in units of G their sizes
//     are below 2^(d + 12), d <= 38 the exponent distance of h1 and h2, so
//     every partial sum is exact: t = (a1 - a2) + e is exact,
//     (rh, rl) = TwoSum(s, t) is A - B exactly and zr' = fl(rh + RNg(rl)).
//     A and B are used exactly here, so h1 and h2 must not be powers of two
//     with l != 0, and a square never is one: the exact squares nearest a
//     power lie 1 unit of 2^-52 (relative) below 4^j and 1.60 below or 1.23
//     above 2 * 4^j, all outside the range that rounds to the power (0.25
//     below to 0.5 above, in those units). A zero square is out of range.
//   zr'' = D(E(cr + zr')), zi'' = D(E(ci + zi')): TwoSum and the same rule.
// The escape test E(E(x*x) + E(y*y)) > 10: t = fl(h1 + h2) is within 2^-47
// of A + B near 10, and the extended sum within 2^-61 of it, so t decides
// unless |t - 10| < 2^-40 (`rare`).
#pragma once

namespace zoomqt {
// Internal linkage: this header is compiled under different instruction sets
// in different files, and their copies must never be merged.
namespace {
namespace exactstep {

template <class L>
struct products {
  using real = typename L::real;
  real h1, l1, h2, l2, h3, l3;  // x*x, y*y, x*y as exact pairs h + l
  real t;                       // fl(h1 + h2), near |z|^2
};

template <class L>
inline products<L> squareproducts(typename L::real x, typename L::real y) {
  products<L> p;
  p.h1 = x * x;
  p.l1 = L::fms(x, x, p.h1);
  p.h2 = y * y;
  p.l2 = L::fms(y, y, p.h2);
  p.h3 = x * y;
  p.l3 = L::fms(x, y, p.h3);
  p.t = p.h1 + p.h2;
  return p;
}

// RNg(l) for the exact value h + l, g the 64-bit grid in the binade of h.
template <class L>
inline typename L::real roundtail(typename L::real h, typename L::real l) {
  using real = typename L::real;
  const real c = L::binade(h) * real(0x1.8p-11);
  return (l + c) - c;
}

// s + e == a - b exactly, s = fl(a - b).
template <class L>
inline void twodiff(typename L::real a, typename L::real b, typename L::real& s, typename L::real& e) {
  s = a - b;
  const auto bb = s - a;
  e = (a - (s - bb)) - (b + bb);
}

// s + e == a + b exactly, s = fl(a + b).
template <class L>
inline void twosum(typename L::real a, typename L::real b, typename L::real& s, typename L::real& e) {
  s = a + b;
  const auto bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// z <- z^2 + c from z = (x, y) with its products p. Lanes where this form
// cannot vouch for the result are set in `rare`; their z is to be redone.
template <class L>
inline void step(typename L::real& zr, typename L::real& zi, typename L::real cr, typename L::real ci,
                 const products<L>& p, typename L::mask& rare) {
  using real = typename L::real;
  // Out of range when min(h1, h2) * 2^38 < max(t, 2^-362): the squares
  // more than 2^38 apart, or both below 2^-400.
  rare = L::less(L::min(p.h1, p.h2) * real(0x1p38), L::max(p.t, real(0x1p-362)));
  const real a1 = roundtail<L>(p.h1, p.l1), a2 = roundtail<L>(p.h2, p.l2), a3 = roundtail<L>(p.h3, p.l3);
  const real im2 = (p.h3 + a3) * real(2.0);
  real s, e, rh, rl;
  twodiff<L>(p.h1, p.h2, s, e);
  twosum<L>(s, (a1 - a2) + e, rh, rl);
  const real re2 = rh + roundtail<L>(rh, rl);
  real sr, er, si, ei;
  twosum<L>(cr, re2, sr, er);
  twosum<L>(ci, im2, si, ei);
  zr = sr + roundtail<L>(sr, er);
  zi = si + roundtail<L>(si, ei);
}

// The escape test of z from its products; `rare` where too close to decide.
template <class L>
inline typename L::mask escapes(const products<L>& p, typename L::mask& rare) {
  using real = typename L::real;
  rare = L::less(L::abs(p.t - real(10.0)), real(0x1p-40));
  return L::less(real(10.0), p.t);
}

}  // namespace exactstep
}  // namespace
}  // namespace zoomqt
