// The portable orbit kernel and the choice of kernel for this processor.
#include "render/orbit.h"

#include "render/escapetime.h"
#include "render/lanescalar.h"
#include "render/orbitadvance.h"
#include "render/orbittesthooks.h"

namespace zoomqt {

void modelstep(double& zr, double& zi, double cr, double ci) { iteratestep(zr, zi, cr, ci); }

bool modelescaped(double zr, double zi) { return escaped(zr, zi); }

std::int32_t orbitcursor::take() {
  constexpr std::size_t CLAIM = 8;
  for (;;) {
    if (at == end) {
      at = __atomic_fetch_add(&queue->next, CLAIM, __ATOMIC_RELAXED);
      end = at + CLAIM < queue->count ? at + CLAIM : queue->count;
      if (at >= end) {
        at = end;
        return -1;
      }
    }
    const std::size_t k = at++;
    if (queue->list != nullptr) return queue->list[k];
    if (queue->skip == nullptr || queue->skip[k] == 0) return static_cast<std::int32_t>(k);
  }
}

void advanceorbits(orbitjob& job) {
  orbitcursor cursor{&job.queue};
  for (std::int32_t i = cursor.take(); i >= 0; i = cursor.take()) {
    orbit o = takeorbit(job, i);
    if (o.state != orbitstate::open || o.n >= job.bound) continue;
    advanceone<lanes::scalar>(o, job.bound);
    leaveorbit(job, i, o);
  }
}

void exactsteps(const stepbatch& b) {
  for (std::size_t k = 0; k < b.count; ++k) {
    const auto p = exactstep::squareproducts<lanes::scalar>(b.zr[k], b.zi[k]);
    lanes::scalar::mask rarestep = 0, rareout = 0;
    b.escaped[k] = exactstep::escapes<lanes::scalar>(p, rareout);
    double zr = b.zr[k], zi = b.zi[k], qr = zr, qi = zi;
    exactstep::step<lanes::scalar>(zr, zi, b.cr[k], b.ci[k], p, rarestep);
    lanes::scalar::mask rarequick = 0;
    exactstep::quickstep<lanes::scalar>(qr, qi, b.cr[k], b.ci[k], p, rarequick);
    b.outr[k] = zr;
    b.outi[k] = zi;
    b.rare[k] = static_cast<std::uint8_t>((rarestep ? 1 : 0) | (rareout ? 2 : 0) | (rarequick ? 4 : 0));
  }
}

orbitkernel bestorbitkernel() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return advanceorbitsavx2;
#endif
  return advanceorbits;
}

}  // namespace zoomqt
