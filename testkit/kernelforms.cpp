// The portable forms of testkit/kernelforms.h, and the forms of each kernel.
#include "testkit/kernelforms.h"

#include "render/lanescalar.h"
#include "render/orbitadvance.h"
#include "render/orbitlanes.h"
#include "testkit/exactstepsover.h"

namespace zoomqt::testkit {

// Turns a kernel kind or a portable form into a function that a test or benchmark can call. A
// kernel kind goes through formsof, which pairs the exact step over arrays with the plain double
// loop, or gives two null pointers when kernelentry has nothing for that kind. A non-null pointer
// says only that the form was built, so whynot must be asked before calling it, since it also
// checks the processor.
void exactsteps(const stepbatch& b) { exactstepsover<lanes::scalar>(b); }

void exactstepssplit(const stepbatch& b) { exactstepsover<lanes::splitscalar>(b); }

orbitkernel portablekernel(portableform f) {
  switch (f) {
    case portableform::model:
      return [](orbitjob& job) { orbitlanes::advancelanes<orbitlanes::modelsteps>(job); };
    case portableform::split:
      return [](orbitjob& job) { orbitlanes::advancelanes<orbitlanes::exactsteps<lanes::splitscalar>>(job); };
    // Fused leaves the switch for the final return, so a value outside the enumerators still gets
    // a kernel.
    case portableform::fused:
      break;
  }
  return [](orbitjob& job) { advanceeach<lanes::scalar>(job); };
}

void plainorbits(orbitjob& job) {
  orbitcursor cursor{&job.queue};
  const orbitframe& f = job.frame;
  for (std::int32_t i = cursor.take(); i >= 0; i = cursor.take()) {
    // Points run down the columns: with a height of 100, i = 250 reads res[50] and ims[2].
    const double cr = f.res[i % f.height], ci = f.ims[i / f.height];
    double zr = 0, zi = 0;
    std::int32_t n = 0;
    bool out = false;
    while (n < job.bound && !out) {
      const double t = zr * zr - zi * zi + cr;
      zi = 2.0 * zr * zi + ci;
      zr = t;
      ++n;
      // The test follows the step, so n includes the escaping one: c = 4 gives z = 4, and 16 > 10
      // escapes with n = 1.
      out = zr * zr + zi * zi > 10.0;
    }
    f.results[i] = packresult(out ? orbitstate::escaped : orbitstate::open, n);
  }
}

namespace {

// Each kernel's forms, where this build has the kernel.
struct forms {
  stepform exact;
  orbitkernel plain;
};

forms formsof(kernelkind k) {
  if (kernelentry(k) == nullptr) return {nullptr, nullptr};
  switch (k) {
#if defined(ZOOMQT_VECTOR_KERNELS)
    case kernelkind::avx2:
      return {exactstepsavx2, plainorbitsavx2};
    case kernelkind::avx512:
      return {exactstepsavx512, plainorbitsavx512};
#endif
    default:
      return {exactsteps, plainorbits};
  }
}

}  // namespace

stepform exactstepform(kernelkind k) { return formsof(k).exact; }

orbitkernel plainkernel(kernelkind k) { return formsof(k).plain; }

const char* whynot(kernelkind k) {
  if (kernelentry(k) == nullptr) return "skipped: this build has no such kernel";
  if (kernelruns(k, processorsets())) return nullptr;
  return k == kernelkind::avx512 ? "skipped: no AVX-512 here" : "skipped: no AVX2 and FMA here";
}

}  // namespace zoomqt::testkit
