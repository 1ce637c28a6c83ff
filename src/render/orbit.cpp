// The portable orbit kernel, and the choice of kernel for this processor:
// CPUID says which instruction sets the processor has, XGETBV which
// registers the operating system saves for them.
#include "render/orbit.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "render/escapetime.h"
#include "render/lanescalar.h"
#include "render/orbitadvance.h"
#include "render/orbitlanes.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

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

// The portable kernel's form. Where `extended` is the x87 unit's, the model
// itself is the fastest form, with or without an FMA instruction (beside
// which the exact step's error terms cost more than the x87 unit's own
// operations); elsewhere the exact double step, with fused multiply-adds
// where the target has an instruction for them (std::fma is otherwise a
// software routine, many times a product's cost) and with split products
// where it has none (32-bit ARM, WebAssembly).
#if defined(ZOOMQT_X87_EXTENDED)
constexpr portableform BUILTFORM = portableform::model;
#elif defined(__FMA__) || defined(__ARM_FEATURE_FMA) || defined(__FP_FAST_FMA)
constexpr portableform BUILTFORM = portableform::fused;
#else
constexpr portableform BUILTFORM = portableform::split;
#endif

void advanceorbits(orbitjob& job) {
  if constexpr (BUILTFORM == portableform::model) {
    orbitlanes::advancelanes<orbitlanes::modelsteps>(job);
  } else if constexpr (BUILTFORM == portableform::split) {
    orbitlanes::advancelanes<orbitlanes::exactsteps<lanes::splitscalar>>(job);
  } else {
    advanceeach<lanes::scalar>(job);
  }
}

const char* portableformname(portableform f) {
  switch (f) {
    case portableform::model:
      return "model";
    case portableform::split:
      return "split";
    case portableform::fused:
      break;
  }
  return "fused";
}

portableform builtportableform() { return BUILTFORM; }

instructionsets setsfromcpuid(const cpuidwords& w) {
  const auto bit = [](std::uint64_t word, int k) { return (word >> k & 1) != 0; };
  // The registers' state is saved only where the OS enabled XSAVE for it.
  const std::uint64_t saved = bit(w.leaf1ecx, 27) ? w.xcr0 : 0;
  const bool ymm = (saved & 0x06) == 0x06, zmm = (saved & 0xE6) == 0xE6;
  instructionsets sets;
  sets.avx2 = bit(w.leaf1ecx, 28) && bit(w.leaf1ecx, 12) && bit(w.leaf7ebx, 5) && ymm;
  sets.avx512 = sets.avx2 && bit(w.leaf7ebx, 16) && zmm;
  return sets;
}

instructionsets processorsets() {
  cpuidwords w;
#if defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) w.leaf1ecx = c;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) w.leaf7ebx = b;
  if (w.leaf1ecx >> 27 & 1) {
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    w.xcr0 = static_cast<std::uint64_t>(high) << 32 | low;
  }
#endif
  return setsfromcpuid(w);
}

const char* kernelname(kernelkind k) {
  switch (k) {
    case kernelkind::avx2:
      return "avx2";
    case kernelkind::avx512:
      return "avx512";
    case kernelkind::portable:
      break;
  }
  return "portable";
}

orbitkernel kernelentry(kernelkind k) {
  switch (k) {
#if defined(ZOOMQT_VECTOR_KERNELS)  // x86-64: the build defines it with the kernels' files
    case kernelkind::avx2:
      return advanceorbitsavx2;
    case kernelkind::avx512:
      return advanceorbitsavx512;
#else
    case kernelkind::avx2:
    case kernelkind::avx512:
      return nullptr;
#endif
    case kernelkind::portable:
      break;
  }
  return advanceorbits;
}

bool kernelruns(kernelkind k, const instructionsets& sets) {
  if (kernelentry(k) == nullptr) return false;
  switch (k) {
    case kernelkind::avx2:
      return sets.avx2;
    case kernelkind::avx512:
      return sets.avx512;
    case kernelkind::portable:
      break;
  }
  return true;
}

kernelkind choosekernel(const instructionsets& sets, const char* widest) {
  std::size_t limit = std::size(KERNELKINDS) - 1;
  for (std::size_t k = 0; widest != nullptr && k < std::size(KERNELKINDS); ++k)
    if (std::strcmp(widest, kernelname(KERNELKINDS[k])) == 0) limit = k;
  for (std::size_t k = limit; k > 0; --k)
    if (kernelruns(KERNELKINDS[k], sets)) return KERNELKINDS[k];
  return kernelkind::portable;
}

kernelkind bestkernelkind() { return choosekernel(processorsets(), std::getenv("ZOOMQT_KERNEL")); }

orbitkernel bestorbitkernel() { return kernelentry(bestkernelkind()); }

}  // namespace zoomqt
