// Drawing on a shared screen against drawing in private memory: the pixel
// operations are the same inline stores and loads either way, so the two
// should run alike. Reports one time per pass; compare the two side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "display/graphics.h"
#include "display/sharedscreen.h"

namespace zoomqt {
namespace {

// Writes every pixel column by column, as the system's image loops run,
// then reads them back.
void drawpass(graphics& g) {
  unsigned sum = 0;
  for (std::int16_t x = 0; x < SCREENWIDTH; ++x)
    for (std::int16_t y = 0; y < SCREENHEIGHT; ++y) putpixel(g, x, y, static_cast<std::uint8_t>(x ^ y));
  for (std::int16_t x = 0; x < SCREENWIDTH; ++x)
    for (std::int16_t y = 0; y < SCREENHEIGHT; ++y) sum += getpixel(g, x, y);
  g.store->changed();
  benchmark::DoNotOptimize(sum);
}

void openscreen(graphics& g) {
  std::int16_t driver = DETECT, mode = 0;
  installuserdriver(g, "Svga256", [] { return std::int16_t{4}; });
  initgraph(g, &driver, &mode, "");
}

void privatescreen(benchmark::State& state) {
  graphics g;
  openscreen(g);
  for (auto _ : state) drawpass(g);
}

void sharedscreen(benchmark::State& state) {
  const std::string path = "/tmp/zoomqt-bench-screen-" + std::to_string(getpid());
  {
    graphics g;
    std::string why;
    g.store = makesharedscreen(path, &why);
    if (!g.store) {
      state.SkipWithError(why.c_str());
      return;
    }
    openscreen(g);
    for (auto _ : state) drawpass(g);
  }
  unlink(path.c_str());
}

BENCHMARK(privatescreen)->Unit(benchmark::kMillisecond);
BENCHMARK(sharedscreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zoomqt

BENCHMARK_MAIN();
