// What publishing the screen to a file costs a run that nobody watches: the
// whole zoom in the library, output into memory, once on a private screen
// and once with a screen file, side by side. Compare the two times; their
// ratio is the cost of ZOOMQT_SCREEN at full speed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/programrun.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

void wholerun(benchmark::State& state, bool shared) {
  const std::string path = "/tmp/zoomqt-bench-screen-" + std::to_string(getpid());
  for (auto _ : state) {
    testkit::memoryfilesystem files;
    auto run = std::make_unique<zoomrun>();
    run->coding.files = &files;
    if (shared) {
      runsettings settings;
      settings.screenfile = path;
      std::string why;
      if (!preparescreen(*run, settings, &why)) {
        state.SkipWithError(why.c_str());
        break;
      }
    }
    setupscreen(run->screen);
    benchmark::DoNotOptimize(zoomsequence(*run));
  }
  unlink(path.c_str());
}

BENCHMARK_CAPTURE(wholerun, privatescreen, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(wholerun, screenfile, true)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zoomqt

BENCHMARK_MAIN();
