// Iterations per second on one core of the orbit kernels, on the points of
// one deep frame of the zoom: the exact portable form, the exact AVX2 form,
// and plain double arithmetic (not the numeric model) as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/fastrender.h"
#include "render/orbit.h"
#include "render/orbittesthooks.h"

namespace zoomqt {
namespace {

constexpr int DEPTH = 20;       // frame index: every point escapes, at about 1000 iterations
constexpr std::int32_t BOUND = 8000;

// The frame's points with renderframe's spacing (near enough for a
// workload: plain multiplication here), every other pixel each way.
struct workload {
  std::vector<double> res = std::vector<double>(FRAMESIZE), ims = std::vector<double>(FRAMESIZE);
  std::vector<std::int32_t> list;
};

workload frameworkload() {
  const double r = 2.5 / static_cast<double>(1 << DEPTH), step = 2.0 * r / 192.0;
  workload w;
  for (int k = 0; k < FRAMESIZE; ++k) {
    w.res[k] = CENTREREAL - r + k * step;
    w.ims[k] = CENTREIMAGINARY - r + k * step;
  }
  for (int x = 0; x < FRAMESIZE; x += 2)
    for (int y = 0; y < FRAMESIZE; y += 2) w.list.push_back(pixelindex(x, y));
  return w;
}

void runkernel(benchmark::State& state, orbitkernel kernel) {
  const workload w = frameworkload();
  std::vector<orbitresult> results(FRAMEPIXELS);
  std::vector<double> openzr(FRAMEPIXELS), openzi(FRAMEPIXELS);
  std::int64_t iterations = 0;
  for (auto _ : state) {
    orbitjob job;
    job.frame = orbitframe{w.res.data(), w.ims.data(), FRAMESIZE, results.data(), openzr.data(), openzi.data()};
    job.queue = orbitqueue{w.list.data(), w.list.size()};
    job.bound = BOUND;
    kernel(job);
    for (const std::int32_t i : w.list) iterations += resultcount(results[i]);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["iterations/s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
}

void BM_ExactScalar(benchmark::State& state) { runkernel(state, advanceorbits); }
BENCHMARK(BM_ExactScalar)->Unit(benchmark::kMillisecond);

void BM_ExactBest(benchmark::State& state) { runkernel(state, bestorbitkernel()); }
BENCHMARK(BM_ExactBest)->Unit(benchmark::kMillisecond);

// Plain doubles, no exactness: z <- z^2 + c with the same escape rule, four
// points at a time so the compiler may vectorise. The ceiling, not the model.
void plainorbits(orbitjob& job) {
  orbitcursor cursor{&job.queue};
  const orbitframe& f = job.frame;
  for (std::int32_t i = cursor.take(); i >= 0; i = cursor.take()) {
    const double cr = f.res[i % f.height], ci = f.ims[i / f.height];
    double zr = 0, zi = 0;
    std::int32_t n = 0;
    bool out = false;
    while (n < job.bound && !out) {
      const double t = zr * zr - zi * zi + cr;
      zi = 2.0 * zr * zi + ci;
      zr = t;
      ++n;
      out = zr * zr + zi * zi > 10.0;
    }
    f.results[i] = packresult(out ? orbitstate::escaped : orbitstate::open, n);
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
