// Iterations per second on one core of the orbit kernels, on the points of
// one deep frame of the zoom: each exact kernel (portable, AVX2, AVX-512),
// each form of the portable kernel, whichever this build chose (the model
// in the x87 unit or in software, the exact step with fused multiply-adds
// or with split products), and each kernel's own loop in plain double
// arithmetic (not the numeric model), the ceiling it is measured against.
// BM_ExactBest is the kernel this processor runs, BM_PlainDoubleBest plain
// doubles in that kernel's loop; a kernel the processor cannot run is
// skipped, saying why.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/fastrender.h"
#include "render/orbit.h"
#include "testkit/kernelforms.h"

namespace zoomqt {
namespace {

constexpr int DEPTH = 20;  // frame index: every point escapes, at about 1000 iterations
constexpr std::int32_t BOUND = 8000;

// The frame's points as renderframe forms them, every other pixel each way.
struct workload {
  std::vector<double> res = std::vector<double>(FRAMESIZE), ims = std::vector<double>(FRAMESIZE);
  std::vector<std::int32_t> list;
};

workload frameworkload() {
  workload w;
  frameaxes(CENTREREAL, CENTREIMAGINARY, STARTRADIUS / static_cast<double>(1 << DEPTH), w.res.data(), w.ims.data());
  for (int x = 0; x < FRAMESIZE; x += 2)
    for (int y = 0; y < FRAMESIZE; y += 2) w.list.push_back(pixelindex(x, y));
  return w;
}

void runkernel(benchmark::State& state, orbitkernel kernel, const char* label) {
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
  state.SetLabel(label);
}

void runkernel(benchmark::State& state, kernelkind kind, bool exact) {
  if (const char* why = testkit::whynot(kind)) {
    state.SkipWithError(why);
    return;
  }
  runkernel(state, exact ? kernelentry(kind) : testkit::plainkernel(kind), kernelname(kind));
}

void runform(benchmark::State& state, portableform f) {
  runkernel(state, testkit::portablekernel(f), f == builtportableform() ? "this build's" : "");
}

void BM_ExactScalar(benchmark::State& state) { runkernel(state, kernelkind::portable, true); }
void BM_ExactAvx2(benchmark::State& state) { runkernel(state, kernelkind::avx2, true); }
void BM_ExactAvx512(benchmark::State& state) { runkernel(state, kernelkind::avx512, true); }
void BM_ExactBest(benchmark::State& state) { runkernel(state, bestkernelkind(), true); }
void BM_PortableModel(benchmark::State& state) { runform(state, portableform::model); }
void BM_PortableFused(benchmark::State& state) { runform(state, portableform::fused); }
void BM_PortableSplit(benchmark::State& state) { runform(state, portableform::split); }
void BM_PlainDouble(benchmark::State& state) { runkernel(state, kernelkind::portable, false); }
void BM_PlainDoubleAvx2(benchmark::State& state) { runkernel(state, kernelkind::avx2, false); }
void BM_PlainDoubleAvx512(benchmark::State& state) { runkernel(state, kernelkind::avx512, false); }
void BM_PlainDoubleBest(benchmark::State& state) { runkernel(state, bestkernelkind(), false); }

BENCHMARK(BM_ExactScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactAvx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactAvx512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactBest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortableModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortableFused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortableSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDoubleAvx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDoubleAvx512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDoubleBest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zoomqt

BENCHMARK_MAIN();
