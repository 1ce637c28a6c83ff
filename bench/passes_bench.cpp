// The passes after the render, literal against direct, each over the whole
// zoom: every frame's pass from the screen the real run had before it. One
// iteration is one run's worth of that pass (44 frames for the key frame's
// frame 0 and for copy and zoom, 43 for the others). Every file goes to
// /dev/null through stdio, so that no file grows over the iterations.
//
//   ratio = literal time / direct time of the same pass, from this one process
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "app/setupscreen.h"
#include "coding/codingstage.h"
#include "coding/quadtree.h"
#include "display/pane.h"
#include "files/nowherefilesystem.h"
#include "files/outputfile.h"
#include "render/repair.h"
#include "testkit/renderedscreens.h"

namespace zoomqt {
namespace {

// The real run's screens before each pass, with the counts of that moment.
struct beforepasses {
  std::vector<testkit::renderedscreen> rendered;  // before the key frame or the repair
  std::vector<testkit::renderedscreen> repaired;  // before the residual (frames 1..43)
  std::vector<testkit::renderedscreen> residual;  // before the coder (frames 1..43)
  std::vector<testkit::renderedscreen> coded;     // before copy and zoom (frames 0..43)
  std::size_t streambytes = 0;                    // of the coded frames, the stream file's size
};

testkit::renderedscreen snapshot(const graphics& g, const testkit::renderedscreen& from, const codingstage& c) {
  return {from.frame, {g.pixels, g.pixels + SCREENWIDTH * SCREENHEIGHT}, c.residual, c.writer};
}

const beforepasses& screens() {
  static const beforepasses all = [] {
    beforepasses b;
    b.rendered = testkit::renderedscreens();
    graphics g;
    setupscreen(g);
    for (const auto& s : b.rendered) {
      testkit::showscreen(g, s.pixels);
      codingstage c;
      c.files = &nowherefilesystem();
      startcoding(c);
      c.residual = s.residual;
      c.writer = s.writer;
      if (s.frame >= 1) {
        repairframefast(g);
        b.repaired.push_back(snapshot(g, s, c));
        residualpanefast(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
        b.residual.push_back(snapshot(g, s, c));
        codeframefast(c.writer, g, c.stream);
        b.streambytes += c.writer.bytecount;  // this frame's bytes: the count starts again each frame
      }
      b.coded.push_back(snapshot(g, s, c));
      finishcoding(c);
    }
    return b;
  }();
  return all;
}

// A watcher that does nothing: the passes draw as they do for a watcher.
class nowatcher final : public drawwatcher {
 public:
  void progress(progresspoint) override {}
};

// Runs pass over every screen of from, each time on that screen; only the
// passes are timed.
template <typename pass>
void overtherun(benchmark::State& state, const std::vector<testkit::renderedscreen>& from, pass run,
                bool watched = false) {
  graphics g;
  setupscreen(g);
  nowatcher watcher;
  if (watched) g.watcher = &watcher;
  codingstage c;
  c.files = &nowherefilesystem();
  startcoding(c);
  for (auto _ : state)
    for (const auto& s : from) {
      state.PauseTiming();
      testkit::showscreen(g, s.pixels);
      c.residual = s.residual;
      c.writer = s.writer;
      state.ResumeTiming();
      run(g, c);
      benchmark::ClobberMemory();
    }
  finishcoding(c);
}

void BM_KeyFrameLiteral(benchmark::State& state) {
  overtherun(state, {screens().rendered.front()}, [](graphics& g, codingstage& c) { codekeyframe(c, g); });
}
void BM_KeyFrameDirect(benchmark::State& state) {
  overtherun(state, {screens().rendered.front()}, [](graphics& g, codingstage& c) { codekeyframefast(c, g); });
}

void BM_RepairLiteral(benchmark::State& state) {
  overtherun(state, screens().repaired, [](graphics& g, codingstage&) { repairframe(g); });
}
void BM_RepairDirect(benchmark::State& state) {
  overtherun(state, screens().repaired, [](graphics& g, codingstage&) { repairframefast(g); });
}

void BM_ResidualLiteral(benchmark::State& state) {
  overtherun(state, screens().repaired, [](graphics& g, codingstage& c) {
    residualpane(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  });
}
void BM_ResidualDirect(benchmark::State& state) {
  overtherun(state, screens().repaired, [](graphics& g, codingstage& c) {
    residualpanefast(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE);
  });
}

void BM_ResidualLiteralWatched(benchmark::State& state) {
  overtherun(
      state, screens().repaired,
      [](graphics& g, codingstage& c) { residualpane(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE); },
      true);
}
void BM_ResidualDirectWatched(benchmark::State& state) {
  overtherun(
      state, screens().repaired,
      [](graphics& g, codingstage& c) { residualpanefast(c.residual, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE); },
      true);
}

void BM_QuadtreeLiteral(benchmark::State& state) {
  overtherun(state, screens().residual, [](graphics& g, codingstage& c) { codeframe(c.writer, g, c.stream); });
}
void BM_QuadtreeFromPyramid(benchmark::State& state) {
  overtherun(state, screens().residual, [](graphics& g, codingstage& c) { codeframefast(c.writer, g, c.stream); });
}

void BM_CopyAndZoomLiteral(benchmark::State& state) {
  overtherun(state, screens().coded, [](graphics& g, codingstage&) {
    copypane(g, CURRENTPANE, PREVIOUSPANE);
    zoompane(g, CURRENTPANE, PREDICTIONPANE);
  });
}
void BM_CopyAndZoomDirect(benchmark::State& state) {
  overtherun(state, screens().coded, [](graphics& g, codingstage&) {
    copypanefast(g, CURRENTPANE, PREVIOUSPANE);
    zoompanefast(g, CURRENTPANE, PREDICTIONPANE);
  });
}

// The stream's bytes handed over one write each, as before the output
// file gathered them, against putbyte into its buffer.
void BM_StreamBytesOneWriteEach(benchmark::State& state) {
  filesystem& files = nowherefilesystem();
  const std::size_t streambytes = screens().streambytes;
  for (auto _ : state) {
    outputfile f;
    f.open(files, "STREAM");
    for (std::size_t i = 0; i < streambytes; ++i) {
      const auto b = static_cast<unsigned char>(i);
      f.write(&b, 1);
    }
    f.close();
  }
}
void BM_StreamBytesBuffered(benchmark::State& state) {
  filesystem& files = nowherefilesystem();
  const std::size_t streambytes = screens().streambytes;
  for (auto _ : state) {
    outputfile f;
    f.open(files, "STREAM");
    for (std::size_t i = 0; i < streambytes; ++i) f.putbyte(static_cast<unsigned char>(i));
    f.close();
  }
}

BENCHMARK(BM_KeyFrameLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyFrameDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidualLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidualDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidualLiteralWatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidualDirectWatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadtreeLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadtreeFromPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndZoomLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndZoomDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamBytesOneWriteEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamBytesBuffered)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zoomqt

BENCHMARK_MAIN();
