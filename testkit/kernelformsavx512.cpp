// The forms of testkit/kernelforms.h for the avx512 kernel, built with
// AVX-512 F and FMA for this file alone. Only code of internal linkage is
// included; the entry points are the one symbols defined here
// (KernelObjects.* in tests/CMakeLists.txt).
#include "render/laneavx512.h"
#include "render/laneloop.h"
#include "testkit/exactstepsover.h"
#include "testkit/kernelforms.h"

namespace zoomqt::testkit {

void exactstepsavx512(const stepbatch& b) { exactstepsover<lanes::avx512>(b); }

void plainorbitsavx512(orbitjob& job) {
  using V = lanes::avx512;
  laneloop::advancelanes<laneloop::kernelshape<V>, laneloop::plainform<V>>(job);
}

}  // namespace zoomqt::testkit
