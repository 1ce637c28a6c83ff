// The parallel renderer against the literal one: whole frames, state and
// marker points included, against renderframe over the first frames of the
// zoom, and what it counts against what escapecount's loop spends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <random>
#include <vector>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "testkit/literalcounts.h"
#include "testkit/memoryfilesystem.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/renderstatistics.h"
#include "render/repair.h"

namespace zoomqt {
namespace {


// A watcher that only counts the render's columns: a watched screen is
// replayed column by column, as renderframe draws it.
class columncounter final : public drawwatcher {
 public:
  void progress(progresspoint where) override { columns += where == progresspoint::rendercolumn ? 1 : 0; }
  int columns = 0;
};

// The counts of one frame's render, the fast renderer's (the difference of
// its statistics) against the literal loop's.
void expectcounts(const renderstatistics& after, const renderstatistics& before, const testkit::literalcounts& c) {
  EXPECT_EQ(after.iterations - before.iterations, c.iterations);
  EXPECT_EQ(after.givenup - before.givenup, c.givenup);
  EXPECT_EQ(after.skipped - before.skipped, c.skipped);
}

// Runs' screens and states side by side through the frame loop's render,
// repair, copy and zoom: the literal renderer, and the fast one with the
// kernel this processor runs (on two threads, and so the narrowest bound
// margin) and with the portable kernel, and with the next frame iterated
// ahead from a right guess of its skip, from a guess that skips where the
// frame does not (frame 1 has no skip), and for a view the next frame does
// not have, on as many threads as a run takes here; and one watched, so
// replayed column by column. Each frame's counts are the literal loop's.
TEST(FastRenderer, FramesStateMarkersAndCountsEqualTheLiteralRenderer) {
  graphics literal;
  setupscreen(literal);
  renderstate literalstate;
  enum class ahead { none, asframeloop, skipfromthestart, otherview };
  struct fastcase {
    fastcase(const char* n, ahead a, int threads = runthreadcount()) : name(n), guess(a), work(threads) {
      setupscreen(screen);
    }
    const char* name;
    ahead guess;
    graphics screen;
    renderstate state;
    renderstatistics statistics, before;  // now, and at the end of the frame before
    fastrender work;
  };
  fastcase best("best kernel", ahead::none, 2), portable("portable kernel", ahead::none),
      right("ahead, as the frame loop", ahead::asframeloop), early("ahead, skip guessed too early", ahead::skipfromthestart),
      other("ahead for another view", ahead::otherview),
      watched("watched, ahead as the frame loop", ahead::asframeloop);
  portable.work.kernel = advanceorbits;
  columncounter columns;
  watched.screen.watcher = &columns;
  const std::vector<fastcase*> cases{&best, &portable, &right, &early, &other, &watched};
  for (fastcase* f : cases) f->work.statistics = &f->statistics;
  constexpr int FRAMES = 14;
  double radius = STARTRADIUS;
  int firstrise = 0;  // how far frame 0 raises the cap
  std::int64_t skipped = 0;
  for (int k = 0; k < FRAMES; ++k) {
    // The literal loop's counts, from the state and screen renderframe starts from.
    renderstate counting = literalstate;
    const testkit::literalcounts counts = testkit::countframe(counting, literal, CENTREREAL, CENTREIMAGINARY, radius);
    skipped += counts.skipped;
    renderframe(literalstate, literal, CENTREREAL, CENTREIMAGINARY, radius, CURRENTPANE);
    ASSERT_EQ(counting.itercap, literalstate.itercap) << "the counted frame " << k;
    if (k == 0) firstrise = literalstate.itercap - renderstate{}.itercap;
    for (fastcase* f : cases) {
      renderframefast(f->state, f->screen, f->work, CENTREREAL, CENTREIMAGINARY, radius, CURRENTPANE);
      if (f->guess == ahead::asframeloop || f->guess == ahead::skipfromthestart)
        renderahead(f->state, f->screen, f->work, CENTREREAL, CENTREIMAGINARY, radius / 2.0,
                    f->guess == ahead::skipfromthestart || k >= 1);
      if (f->guess == ahead::otherview)
        renderahead(f->state, f->screen, f->work, CENTREREAL, CENTREIMAGINARY, radius / 3.0, k >= 1);
    }
    std::vector<graphics*> screens{&literal};
    for (fastcase* f : cases) screens.push_back(&f->screen);
    for (graphics* g : screens) {
      if (k >= 1) repairframe(*g);
      copypane(*g, CURRENTPANE, PREVIOUSPANE);
      zoompane(*g, CURRENTPANE, PREDICTIONPANE);
    }
    if (k >= 1) {
      literalstate.skipinterior = 1;
      for (fastcase* f : cases) f->state.skipinterior = 1;
    }
    radius /= 2.0;
    const std::vector<std::uint8_t> a(literal.pixels, literal.pixels + SCREENWIDTH * SCREENHEIGHT);
    for (fastcase* f : cases) {
      SCOPED_TRACE(f->name);
      ASSERT_EQ(f->state.itercap, literalstate.itercap) << "frame " << k;
      ASSERT_EQ(f->state.maxescape, literalstate.maxescape) << "frame " << k;
      const std::vector<std::uint8_t> b(f->screen.pixels, f->screen.pixels + SCREENWIDTH * SCREENHEIGHT);
      ASSERT_EQ(a, b) << "screens differ after frame " << k;
      SCOPED_TRACE(k);
      expectcounts(f->statistics, f->before, counts);
      f->before = f->statistics;
    }
  }
  EXPECT_GT(literalstate.itercap, 1000);
  // Frame 0 starts at cap 20 and outruns the first bound at once: its cap
  // rises by more than the margin.
  EXPECT_GT(firstrise, best.work.margin);
  EXPECT_GT(best.statistics.furtherrounds, 0);
  // Frame 1 needed the pixels the early guess left out.
  EXPECT_GT(early.statistics.latepixels, 0);
  EXPECT_GT(skipped, 0);
  EXPECT_EQ(columns.columns, FRAMES * FRAMESIZE);
}

// The counts at caps where the literal loop gives a point up before its
// first iteration (1 and below, which no run reaches but the loop allows),
// and at 2, where the escapes at count 1 raise the cap from the first
// column on: one frame from each, replayed column by column and in runs.
TEST(FastRenderer, CountsAtTheLowestCapsEqualTheLiteralLoops) {
  for (const std::int16_t cap : {-3, 0, 1, 2}) {
    for (const bool watch : {false, true}) {
      SCOPED_TRACE(testing::Message() << "cap " << cap << (watch ? ", watched" : ", unwatched"));
      graphics literal, fast;
      setupscreen(literal);
      setupscreen(fast);
      columncounter columns;
      if (watch) fast.watcher = &columns;
      renderstate start;
      start.itercap = cap;
      renderstate counting = start, literalstate = start, faststate = start;
      const testkit::literalcounts counts =
          testkit::countframe(counting, literal, CENTREREAL, CENTREIMAGINARY, STARTRADIUS);
      renderframe(literalstate, literal, CENTREREAL, CENTREIMAGINARY, STARTRADIUS, CURRENTPANE);
      renderstatistics statistics;
      fastrender work(2);
      work.statistics = &statistics;
      renderframefast(faststate, fast, work, CENTREREAL, CENTREIMAGINARY, STARTRADIUS, CURRENTPANE);
      EXPECT_EQ(counting.itercap, literalstate.itercap);
      EXPECT_EQ(faststate.itercap, literalstate.itercap);
      EXPECT_EQ(faststate.maxescape, literalstate.maxescape);
      EXPECT_TRUE(std::equal(literal.pixels, literal.pixels + SCREENWIDTH * SCREENHEIGHT, fast.pixels));
      expectcounts(statistics, renderstatistics{}, counts);
      EXPECT_EQ(columns.columns, watch ? FRAMESIZE : 0);
      if (cap <= 1) {
        EXPECT_EQ(counts.iterations, 0);
        EXPECT_EQ(counts.givenup, FRAMEPIXELS);
      } else {
        EXPECT_GT(literalstate.itercap, cap);
      }
    }
  }
}

// Whoever watches the drawing sees the same screen from both renderers at
// every progress point: the fast one draws its pixels and marker points in
// the literal order, also while the next frame is iterated ahead.
class screenrecorder : public drawwatcher {
 public:
  explicit screenrecorder(const graphics& g) : g_(g) {}
  void progress(progresspoint where) override {
    // FNV-style over 8-byte words: the screen's contents, cheaply.
    std::uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < SCREENWIDTH * SCREENHEIGHT; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, g_.pixels + k, sizeof word);
      h = (h ^ word) * 1099511628211ull;
    }
    seen.push_back({where, h});
  }
  std::vector<std::pair<progresspoint, std::uint64_t>> seen;

 private:
  const graphics& g_;
};

TEST(FastRenderer, ScreenAtEveryProgressPointEqualsTheLiteralRenderers) {
  constexpr int FRAMES = 5;  // the skip from frame 2 on, the ahead round's guess of it from frame 3
  std::vector<std::pair<progresspoint, std::uint64_t>> seen[2];
  for (const renderform form : {renderform::reference, renderform::fast}) {
    testkit::memoryfilesystem memory;
    auto run = std::make_unique<zoomrun>();
    run->form = form;
    run->coding.files = &memory;
    setupscreen(run->screen);
    screenrecorder recorder(run->screen);
    run->screen.watcher = &recorder;
    ASSERT_EQ(zoomsequence(*run, FRAMES), 0);
    // The literal renderer's run starts no thread of the fast one's.
    EXPECT_EQ(run->fastwork.crew.has_value(), form == renderform::fast);
    seen[form == renderform::fast] = recorder.seen;
  }
  ASSERT_EQ(seen[0].size(), seen[1].size());
  int columns = 0;
  for (std::size_t k = 0; k < seen[0].size(); ++k) {
    ASSERT_EQ(seen[0][k].first, seen[1][k].first) << "progress point " << k;
    ASSERT_EQ(seen[0][k].second, seen[1][k].second) << "screens differ at progress point " << k;
    columns += seen[0][k].first == progresspoint::rendercolumn;
  }
  EXPECT_EQ(columns, FRAMES * FRAMESIZE);
}

}  // namespace
}  // namespace zoomqt
