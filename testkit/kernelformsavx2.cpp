// The forms of testkit/kernelforms.h for the avx2 kernel, built with
// AVX2 and FMA for this file alone. Only code of internal linkage is
// included; the entry points are the one symbols defined here
// (KernelObjects.* in tests/CMakeLists.txt).
#include "render/laneavx2.h"
#include "render/laneloop.h"
#include "testkit/exactstepsover.h"
#include "testkit/kernelforms.h"

namespace zoomqt::testkit {

void exactstepsavx2(const stepbatch& b) { exactstepsover<lanes::avx2>(b); }

void plainorbitsavx2(orbitjob& job) {
  using V = lanes::avx2;
  laneloop::advancelanes<laneloop::kernelshape<V>, laneloop::plainform<V>>(job);
}

}  // namespace zoomqt::testkit
