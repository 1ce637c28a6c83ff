// The iteration of the numeric model (render/numeric.h) in plain double
// operations, exact: every value it answers is bit for bit the value the
// extended-format form gives, or it raises the lane's `rare` flag and the
// caller redoes that step through the extended form.
//
// Written once over a lane type L (render/lanescalar.h, one double; or a
// vector of doubles) so the scalar and the vector kernels are the same text.
// A lane with a fused multiply-add rounded once (L::FUSED) forms the
// products' error terms and three of the tests with it; a lane without one
// (lanes::splitscalar) splits the factors instead, and the last section
// below says why it answers the same doubles.
//
// A step is tried in two tiers. `quickstep` answers nearly every step in
// about half the operations of `fullstep` and flags the few it cannot vouch
// for; `step` redoes those through `fullstep`, which flags fewer still, and
// those are left to the caller's extended form.
//
// Notation: RN53 and RN64 round to the double grid and to the 64-bit grid,
// to nearest, ties to even; E = RN64 and D = RN53 as in the model; fl(.)
// is one double operation. For a normal double h, H(h) is the distance from
// h to the double midpoint on one side of it: ulp(h) / 2, or ulp(h) / 4 on
// the side towards zero when |h| is a power of two; G(h) is the 64-bit
// spacing between h and that midpoint, and G = H * 2^-10 on both sides.
//
// Lemma R. If |V - h| < H - G / 2 = H (1 - 2^-11), H taken on V's side of
// h, then D(E(V)) = h. For h and h +- H lie on the 64-bit grid there, so
// E(V) lies within H - G of h, short of the midpoint, and rounds to h.
//
// Lemma S. For doubles a and b whose exponents differ by d <= 10, that is
// b(a) * 2^-10 <= b(b) <= b(a) * 2^10 with b(v) = 2^floor(log2 |v|), the
// exact a + b has at most 64 significant bits, so E(a + b) = a + b and
// D(E(a + b)) = fl(a + b). For, with |a| >= |b|, a + b = (A 2^d + B) 2^q
// with integers |A|, |B| < 2^53, so |A 2^d + B| < 2^(54 + d) <= 2^64. The
// same holds when either is zero.
//
// The quick step from z = x + iy, with the products of `squareproducts`:
// h1 + l1 = x*x, h2 + l2 = y*y, h3 + l3 = x*y (FMA, exact wherever the
// step is not flagged, see below), t = fl(h1 + h2); x*x + y*y <=
// t (1 + 2^-52).
//
// Range. The step is flagged unless t <= min(fl(m (2^10 - 2^-40)), 2^64),
// m the smaller of |cr| and |ci|, and unless |rh| >= max(b(cr) 2^-10, 2^-800) and
// |h3| >= max(b(ci) 2^-11, 2^-801), rh and h3 as below. Both |rh| and 2|h3|
// are at most t (1 + 2^-51) < m 2^10 (the slack 2^-50 covers the rounded
// product), so below 2^11 times the binade of c's part, and at least 2^-10
// times it: zr' = rh and zi' = 2 h3 are within 10 binades of c's parts
// (Lemma S applies to both sums); and t >= 2^-801, so every value below is
// normal or
// a tail whose absolute error, if it is subnormal, is below 2^-1074: under
// t 2^-270, nothing against the margins. The limit 2^64 keeps every value
// finite (|x|, |y| < 2^33), as the split products need (see the last
// section); orbits never come near it, as they are stepped only from
// |z|^2 <= 10.
//
// zi' = D(E(2 E(x*y))) = 2 D(E(x*y)), doubling exact. With k = 1 + 2^-11 +
// 2^-20, so that k (1 - 2^-11) > 1 + 2^-21, the step is flagged unless
// fl(h3 + k l3) = h3 (one FMA). Then |l3| k <= H(h3) on l3's side, so
// |l3| <= H / k < H (1 - 2^-11) and by Lemma R D(E(x*y)) = h3: zi' = 2 h3.
// And zi'' = D(E(ci + zi')) = fl(ci + 2 h3) by Lemma S, one FMA.
//
// zr' = D(E(W)), W = A - B, A = E(x*x), B = E(y*y). With (s, e) =
// TwoDiff(h1, h2), so that s + e = h1 - h2 exactly, and tail =
// fl(fl(l1 - l2) + e), the candidate is rh = fl(s + tail), and
// rl = fl(fl(s - rh) + tail) estimates its remainder
//   R = W - rh = (s - rh) + e + (l1 - l2) + (A - x*x) - (B - y*y).
// rl misses R by the two roundings to 64 bits, |A - x*x| + |B - y*y| <=
// (b1 + b2) 2^-64 with b1, b2 the binades of h1 and h2 (half the 64-bit
// spacing at each square), and by four roundings of values below
// 3 * 2^-53 t (|e|, |l1|, |l2| and |s - rh| are), under 2^-102 t in all.
// As b1 + b2 <= h1 + h2 <= t (1 + 2^-52), |R| <= |rl| + c t, c = 2^-64
// (1 + 2^-8); a subnormal square or tail adds an error below 2^-1070,
// far under the slack 2^-72 t >= 2^-873. With u = fl(|rl| + c t) and k
// as above, the step is flagged unless fl(|rh| - k u) = |rh|, that is
// unless k u <= H(rh) on the side towards zero, the smaller one (the
// threshold halved where |rh| is a power of two); both this and the range
// test on |rh| are one comparison of fl(|rh| - k u) with max(|rh|, b(cr)
// 2^-10, 2^-800). Then
//   |R| <= |rl| + c t <= u (1 + 2^-53) <= H (1 + 2^-53) / k
//       <  H (1 - 2^-11),
// so by Lemma R zr' = rh, and zr'' = D(E(cr + zr')) = fl(cr + rh) by
// Lemma S.
//
// The range bounds depend on c alone (`rangebounds`), so a kernel forms
// them once an orbit. A caller may lower the ceiling on t below m (2^10 -
// 2^-40): the step then flags more lanes, never fewer, which is sound.
//
// On the zoom's orbits the quick step flags about one step in 150: mostly
// where zr' or zi' is more than 10 binades below c's part, or x*x and y*y
// nearly cancel, so that the margin is no longer small against H(rh).
//
// The full step (`fullstep`) rounds each tail to the 64-bit grid instead:
// let V be an exact real and h = RN53(V) with V = h + l,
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
// A full step from z = x + iy, with both squares at least 2^-400 and within 2^38
// of each other and t at most 2^64 (else `rare`), so nothing is subnormal:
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
//
// Without a fused multiply-add (L::FUSED false: where the processor has no
// FMA instruction, std::fma is a software routine costing many times a
// product), both steps and the test are formed from plain double
// operations, and every double they answer is the one above:
//
// The error terms. Veltkamp's split of a, g = fl((2^27 + 1) a), ah =
// fl(g - fl(g - a)), al = fl(a - ah), gives a = ah + al exactly with at
// most 26 significant bits in each part; Dekker's product, for p =
// fl(a*b),
//   l = fl(al*bl - fl(fl(fl(p - ah*bh) - al*bh) - ah*bl)),
// is the exact a*b - p, every operation exact (Dekker 1971; TwoProduct in
// Ogita, Rump and Oishi 2005), where nothing overflows or underflows. For a
// square the two middle products are one, fl(2 ah al): their difference
// is the double Dekker's chain reaches in two exact steps, so one
// correctly rounded step gives it too. Overflow: the split needs |a| <
// 2^995, and here |x|, |y| < 2^33. Underflow: in the proof each value is
// an integer multiple of 2^(qa + qb), qa = log2 b(a) - 52 the weight of a's
// last bit, with at most 53 significant bits; where qa + qb >= -1074, that
// is b(a) b(b) >= 2^-970, such a value is a double also in the subnormal
// range, so the proof holds as it stands. In the quick step, where it is
// not flagged, |h3| >= 2^-801 and |x|, |y| < 2^33, so |x|, |y| > 2^-835
// (normal, and split exactly) and b(x) b(y) > 2^-804: l3 is exact, and so
// is the tail of the larger square (at least t / 2 > 2^-803). The smaller
// square's tail may be inexact only where that square is below 2^-968;
// then every value formed after the split, but the exact doubling 2 ah,
// is below 2^-966, so each of those six operations errs by at most
// 2^-1020 and the tail by less than 2^-1017: with the subnormal tails
// above, far under the slack 2^-72 t >= 2^-873. In the full step both
// squares are at least 2^-400 and t at most 2^64: 2^-201 < |x|, |y| <
// 2^33, and every tail is exact.
//
// The multiply-adds of the quick step, each now a product and a sum:
//   zi'' = fl(fl(2 h3) + ci): the doubling is exact (|h3| <= t), so this is
//     fl(2 h3 + ci), the same double.
//   The tie test fl(h3 + w) = h3, w = fl(k l3): l3 is 0 or a multiple of
//     2^(qx + qy) >= 2^-908, so w is normal and |w| >= k |l3| (1 - 2^-53);
//     the test passes only where |w| <= H(h3) on l3's side, so |l3| <= H /
//     (k (1 - 2^-53)) < H (1 - 2^-11), as k (1 - 2^-53) (1 - 2^-11) > 1 +
//     2^-22; Lemma R as before.
//   u = fl(fl(c t) + |rl|) and the test fl(|rh| - fl(k u)) = |rh|: c t >=
//     2^-865 is normal, so |rl| + c t <= u / (1 - 2^-53)^2; the test passes
//     only where fl(k u) <= H(rh) towards zero (k u is normal), so k u <=
//     H / (1 - 2^-53), and
//       |R| <= |rl| + c t <= u / (1 - 2^-53)^2 <= H / (k (1 - 2^-53)^3)
//           <  H (1 - 2^-11),
//     as k (1 - 2^-11) > 1 + 2^-21; Lemma R as before.
// So each test, where it passes, still proves what the step answers; it
// may flag a step the fused form answers, or answer one the fused form
// flags, only within a rounding of its threshold. The full step and the
// escape test use no multiply-add.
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

// Veltkamp's split: a = high + low exactly, each with at most 26
// significant bits, for |a| below 2^995 and not too small (see the opening
// comment).
inline constexpr double SPLITTER = 0x1p27 + 1.0;

template <class L>
inline void splitfactor(typename L::real a, typename L::real& high, typename L::real& low) {
  const typename L::real g = a * typename L::real(SPLITTER);
  high = g - (g - a);
  low = a - high;
}

// Dekker's product: the exact a*b - p, p = fl(a*b), from the halves of a
// and b, in plain double operations.
template <class L>
inline typename L::real producttail(typename L::real p, typename L::real ah, typename L::real al,
                                    typename L::real bh, typename L::real bl) {
  return al * bl - (((p - ah * bh) - al * bh) - ah * bl);
}

// The same for a square, p = fl(a*a): the two cross products as one, 2 ah al.
template <class L>
inline typename L::real squaretail(typename L::real p, typename L::real ah, typename L::real al) {
  return al * al - ((p - ah * ah) - (ah + ah) * al);
}

template <class L>
inline products<L> squareproducts(typename L::real x, typename L::real y) {
  products<L> p;
  p.h1 = x * x;
  p.h2 = y * y;
  p.h3 = x * y;
  if constexpr (L::FUSED) {
    p.l1 = L::fms(x, x, p.h1);
    p.l2 = L::fms(y, y, p.h2);
    p.l3 = L::fms(x, y, p.h3);
  } else {
    typename L::real xh, xl, yh, yl;
    splitfactor<L>(x, xh, xl);
    splitfactor<L>(y, yh, yl);
    p.l1 = squaretail<L>(p.h1, xh, xl);
    p.l2 = squaretail<L>(p.h2, yh, yl);
    p.l3 = producttail<L>(p.h3, xh, xl, yh, yl);
  }
  p.t = p.h1 + p.h2;
  return p;
}

// a * b + c, rounded once where the lane has a fused multiply-add, else
// the product and the sum each rounded: every use says why either serves.
template <class L>
inline typename L::real muladd(typename L::real a, typename L::real b, typename L::real c) {
  if constexpr (L::FUSED) {
    return L::fma(a, b, c);
  } else {
    return a * b + c;
  }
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

// The greatest t either step answers (see the opening comment).
inline constexpr double SQUARESLIMIT = 0x1p64;

// The full step: z <- z^2 + c from z = (x, y) with its products p. Lanes
// where this form cannot vouch for the result are set in `rare`; their z is
// to be redone.
template <class L>
inline void fullstep(typename L::real& zr, typename L::real& zi, typename L::real cr, typename L::real ci,
                     const products<L>& p, typename L::mask& rare) {
  using real = typename L::real;
  // Out of range when min(h1, h2) * 2^38 < max(t, 2^-362): the squares
  // more than 2^38 apart, or both below 2^-400; or when t passes the limit.
  rare = L::less(L::min(p.h1, p.h2) * real(0x1p38), L::max(p.t, real(0x1p-362))) |
         L::less(real(SQUARESLIMIT), p.t);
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

// The constants of the quick step (see the opening comment).
inline constexpr double TIESLACK = 1.0 + 0x1p-11 + 0x1p-20;  // k: the tie tests
inline constexpr double REMAINDERSLACK = 0x1.01p-64;        // c: margin per unit of t
inline constexpr double SUMRATIO = 0x1p-10;               // Lemma S: binade of the smaller sum operand, relative
inline constexpr double SUMFLOOR = 0x1p-800;              // below it the sums' operands are flagged
inline constexpr double SQUARESCEILING = 0x1p10 - 0x1p-40;  // t relative to c's smaller part

// The quick step's range bounds, which depend on c alone: a kernel forms
// them once an orbit, not once a step.
template <class L>
struct quickbounds {
  using real = typename L::real;
  real lowr;      // the least |rh| = |zr'|
  real lowhalfi;  // the least |h3| = |zi'| / 2
  real high;      // the greatest t
};

template <class L>
inline quickbounds<L> rangebounds(typename L::real cr, typename L::real ci) {
  using real = typename L::real;
  return {L::max(L::binade(cr) * real(SUMRATIO), real(SUMFLOOR)),
          L::max(L::binade(ci) * real(SUMRATIO / 2), real(SUMFLOOR / 2)),
          L::min(L::min(L::abs(cr), L::abs(ci)) * real(SQUARESCEILING), real(SQUARESLIMIT))};
}

// The quick step: z <- z^2 + c from z = (zr, zi) with its products p and
// c's range bounds b, in about half the operations of fullstep. `vouched`
// holds the lanes it vouches for; the others' z is to be redone. Each test
// of the opening comment narrows `vouched` in turn.
template <class L>
inline void quickstep(typename L::real& zr, typename L::real& zi, typename L::real cr, typename L::real ci,
                      const quickbounds<L>& b, const products<L>& p, typename L::mask& vouched) {
  using real = typename L::real;
  // zi' = 2 h3 unless x*y's rounding to 64 bits may land on a tie, or |h3|
  // is too small for the sum with ci.
  vouched = L::equal(muladd<L>(p.l3, real(TIESLACK), p.h3), p.h3);
  vouched = L::andnotless(vouched, L::abs(p.h3), b.lowhalfi);
  zi = muladd<L>(p.h3, real(2.0), ci);
  // zr' = rh unless its remainder rl, give or take the margin, reaches the
  // double midpoint towards zero; or |rh| is too small for the sum with cr.
  real s, e;
  twodiff<L>(p.h1, p.h2, s, e);
  const real tail = (p.l1 - p.l2) + e;
  const real rh = s + tail;
  const real rl = (s - rh) + tail;
  const real rabs = L::abs(rh);
  const real u = muladd<L>(p.t, real(REMAINDERSLACK), L::abs(rl));
  vouched = L::andnotless(vouched, muladd<L>(u, real(-TIESLACK), rabs), L::max(rabs, b.lowr));
  vouched = L::andnotless(vouched, b.high, p.t);
  zr = cr + rh;
}

// The quick step with c's range bounds formed on the spot, and `rare` for
// the lanes it does not vouch for.
template <class L>
inline void quickstep(typename L::real& zr, typename L::real& zi, typename L::real cr, typename L::real ci,
                      const products<L>& p, typename L::mask& rare) {
  typename L::mask vouched;
  quickstep<L>(zr, zi, cr, ci, rangebounds<L>(cr, ci), p, vouched);
  rare = L::invert(vouched);
}

// The quick step's flagged lanes of z = (x, y) redone by the full step;
// out of line, so that the rare path takes no registers from the loop.
template <class L>
[[gnu::noinline]] void redofull(typename L::real& zr, typename L::real& zi, typename L::real x,
                                typename L::real y, typename L::real cr, typename L::real ci, const products<L>& p,
                                typename L::mask& rare) {
  typename L::real fr = x, fi = y;
  typename L::mask left;
  fullstep<L>(fr, fi, cr, ci, p, left);
  zr = L::select(rare, fr, zr);
  zi = L::select(rare, fi, zi);
  rare = rare & left;
}

// z <- z^2 + c from z = (zr, zi) with its products p: the quick step, its
// flagged lanes redone by the full step. Lanes where neither can vouch for
// the result are set in `rare`; their z is to be redone.
template <class L>
inline void step(typename L::real& zr, typename L::real& zi, typename L::real cr, typename L::real ci,
                 const quickbounds<L>& b, const products<L>& p, typename L::mask& rare) {
  const typename L::real x = zr, y = zi;
  typename L::mask vouched;
  quickstep<L>(zr, zi, cr, ci, b, p, vouched);
  rare = L::invert(vouched);
  if (L::any(rare)) redofull<L>(zr, zi, x, y, cr, ci, p, rare);
}

template <class L>
inline void step(typename L::real& zr, typename L::real& zi, typename L::real cr, typename L::real ci,
                 const products<L>& p, typename L::mask& rare) {
  step<L>(zr, zi, cr, ci, rangebounds<L>(cr, ci), p, rare);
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
