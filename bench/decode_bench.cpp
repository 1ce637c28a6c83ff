// Decoding and checking a whole run beside coding it. The coder's figure is
// the whole zoom through zoomsequence; the decoder works on that run's files.
//
//   ratio = decoder time / coder time, both from this one process
#include <benchmark/benchmark.h>

#include "decoding/decoder.h"
#include "decoding/runcheck.h"
#include "testkit/codedrun.h"

namespace zoomqt {
namespace {

const codedrun& zoomfiles() {
  static const codedrun run = runzoom();
  return run;
}

void BM_CodeWholeZoom(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runzoom().stream.size());
}
BENCHMARK(BM_CodeWholeZoom)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CheckWholeZoom(benchmark::State& state) {
  const runfiles files = zoomfiles().files();
  for (auto _ : state) benchmark::DoNotOptimize(checkrun(files).figures.size());
}
BENCHMARK(BM_CheckWholeZoom)->Unit(benchmark::kMillisecond);

void BM_DecodeAndCheckWholeZoom(benchmark::State& state) {
  const runfiles files = zoomfiles().files();
  for (auto _ : state) benchmark::DoNotOptimize(decoderun(files).frames.size());
}
BENCHMARK(BM_DecodeAndCheckWholeZoom)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zoomqt

BENCHMARK_MAIN();
