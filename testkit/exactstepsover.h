// The exact double step over arrays, written once over a lane type for
// each file of the test kit that builds it (testkit/kernelforms.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/exactstep.h"
#include "testkit/kernelforms.h"

namespace zoomqt::testkit {
// Internal linkage: compiled under different instruction sets in different
// files (see render/exactstep.h).
namespace {

// The batch a lane's width at a time; what is left over goes to the
// portable form.
template <class L>
void exactstepsover(const stepbatch& b) {
  using real = typename L::real;
  constexpr int W = L::WIDTH;
  std::size_t k = 0;
  for (; k + W <= b.count; k += W) {
    real zr = L::loadu(b.zr + k), zi = L::loadu(b.zi + k), qr = zr, qi = zi;
    const real cr = L::loadu(b.cr + k), ci = L::loadu(b.ci + k);
    const auto p = exactstep::squareproducts<L>(zr, zi);
    typename L::mask rarestep, rareout, rarequick;
    const unsigned out = L::bits(exactstep::escapes<L>(p, rareout));
    exactstep::step<L>(zr, zi, cr, ci, p, rarestep);
    exactstep::quickstep<L>(qr, qi, cr, ci, p, rarequick);
    L::storeu(b.outr + k, zr);
    L::storeu(b.outi + k, zi);
    const unsigned rs = L::bits(rarestep), ro = L::bits(rareout), rq = L::bits(rarequick);
    for (int j = 0; j < W; ++j) {
      b.escaped[k + j] = static_cast<std::uint8_t>(out >> j & 1);
      b.rare[k + j] = static_cast<std::uint8_t>((rs >> j & 1) | (ro >> j & 1) << 1 | (rq >> j & 1) << 2);
    }
  }
  if (k < b.count)
    exactsteps(stepbatch{b.zr + k, b.zi + k, b.cr + k, b.ci + k, b.outr + k, b.outi + k, b.escaped + k,
                         b.rare + k, b.count - k});
}

}  // namespace
}  // namespace zoomqt::testkit
