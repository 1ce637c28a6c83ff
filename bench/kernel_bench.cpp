// Iterations per second on one core of the orbit kernels, on the points of
// one deep frame of the zoom: the exact portable form, the exact AVX2 form,
// and plain double arithmetic (not the numeric model) as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/orbit.h"

namespace zoomqt {
namespace {

constexpr int DEPTH = 20;       // frame index: every point escapes, at about 1000 iterations
constexpr std::int32_t BOUND = 8000;

// The frame's points, in scan order, with renderframe's spacing (near enough
// for a workload: plain multiplication here).
std::vector<orbit> frameorbits() {
  const double r = 2.5 / static_cast<double>(1 << DEPTH), step = 2.0 * r / 192.0;
  std::vector<orbit> orbits;
  for (int x = 0; x < FRAMESIZE; x += 2)
    for (int y = 0; y < FRAMESIZE; y += 2)
      orbits.push_back(startorbit(CENTREREAL - r + y * step, CENTREIMAGINARY - r + x * step));
  return orbits;
}

void runkernel(benchmark::State& state, orbitkernel kernel) {
  const std::vector<orbit> start = frameorbits();
  std::vector<std::int32_t> list(start.size());
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<std::int32_t>(i);
  std::int64_t iterations = 0;
  for (auto _ : state) {
    std::vector<orbit> orbits = start;
    orbitqueue queue{list.data(), list.size()};
    kernel(orbits.data(), queue, BOUND);
    for (const orbit& o : orbits) iterations += o.n;
    benchmark::DoNotOptimize(orbits.data());
  }
  state.counters["iterations/s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
}

void BM_ExactScalar(benchmark::State& state) { runkernel(state, advanceorbits); }
BENCHMARK(BM_ExactScalar)->Unit(benchmark::kMillisecond);

void BM_ExactBest(benchmark::State& state) { runkernel(state, bestorbitkernel()); }
BENCHMARK(BM_ExactBest)->Unit(benchmark::kMillisecond);

// Plain doubles, no exactness: z <- z^2 + c with the same escape rule, four
// points at a time so the compiler may vectorise. The ceiling, not the model.
void plainorbits(orbit* orbits, orbitqueue& queue, std::int32_t bound) {
  orbitcursor cursor{&queue};
  for (std::int32_t i = cursor.take(); i >= 0; i = cursor.take()) {
    orbit& o = orbits[i];
    double zr = 0, zi = 0;
    std::int32_t n = 0;
    while (n < bound) {
      const double t = zr * zr - zi * zi + o.cr;
      zi = 2.0 * zr * zi + o.ci;
      zr = t;
      ++n;
      if (zr * zr + zi * zi > 10.0) break;
    }
    o.n = n;
  }
}

void BM_PlainDouble(benchmark::State& state) { runkernel(state, plainorbits); }
BENCHMARK(BM_PlainDouble)->Unit(benchmark::kMillisecond);

#if defined(__x86_64__)
// The AVX2 kernel's own loop with plain arithmetic in place of the exact step.
void BM_PlainDoubleAvx2(benchmark::State& state) {
  if (!(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
    state.SkipWithError("no AVX2 and FMA");
    return;
  }
  runkernel(state, plainorbitsavx2);
}
BENCHMARK(BM_PlainDoubleAvx2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace zoomqt

BENCHMARK_MAIN();
