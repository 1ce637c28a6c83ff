// The passes after the render in both forms, side by side from the same
// screen: two screens with their coding stages over memory files, each step
// in its literal and its direct form, and everything the passes leave
// compared once both sides are done.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "app/setupscreen.h"
#include "coding/codingstage.h"
#include "display/pane.h"
#include "render/repair.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt::testkit::passes {

// A digest of the whole screen, cheap enough to take at every progress
// point: eight chains of h = (h + word) * M over its 64-bit words. Each step
// is a bijection, so a screen that differs in one word never gives the same
// chain.
inline std::uint64_t digest(const graphics& g) {
  constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
  constexpr int CHAINS = 8, WORDS = SCREENWIDTH * SCREENHEIGHT / 8;
  std::uint64_t h[CHAINS] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < WORDS; i += CHAINS)
    for (int j = 0; j < CHAINS; ++j) {
      std::uint64_t w;
      std::memcpy(&w, g.pixels + 8 * (i + j), 8);
      h[j] = (h[j] + w) * M;
    }
  std::uint64_t all = 0;
  for (int j = 0; j < CHAINS; ++j) all = (all ^ h[j]) * M;
  return all;
}

// One screen with its coding stage over memory files. Watching, it keeps a
// digest of the screen at every progress point; unwatched, the passes know
// that nobody looks at the screen between their steps.
class side final : public drawwatcher {
 public:
  explicit side(bool watching = true) {
    setupscreen(g);
    if (watching) g.watcher = this;
    coding.files = &files;
    startcoding(coding);
  }
  side(const side&) = delete;
  side& operator=(const side&) = delete;
  void progress(progresspoint where) override { seen.emplace_back(where, digest(g)); }
  // Closes the files; answers the stream, then the key frame.
  std::pair<std::vector<unsigned char>, std::vector<unsigned char>> finish() {
    finishcoding(coding);
    return {files.contents(STREAMFILE), files.contents(KEYFRAMEFILE)};
  }

  graphics g;
  testkit::memoryfilesystem files;
  codingstage coding;
  std::vector<std::pair<progresspoint, std::uint64_t>> seen;
};

inline ::testing::AssertionResult samescreens(const side& literal, const side& fast) {
  for (int i = 0; i < SCREENWIDTH * SCREENHEIGHT; ++i)
    if (literal.g.pixels[i] != fast.g.pixels[i])
      return ::testing::AssertionFailure() << "screen point (" << i % SCREENWIDTH << ", " << i / SCREENWIDTH
                                           << ") is " << int{fast.g.pixels[i]} << ", not " << int{literal.g.pixels[i]};
  return ::testing::AssertionSuccess();
}

// Everything the passes leave, compared once both sides are done.
inline void expectsame(side& literal, side& fast) {
  EXPECT_TRUE(samescreens(literal, fast));
  EXPECT_EQ(literal.coding.residual.histogram, fast.coding.residual.histogram);
  EXPECT_EQ(literal.coding.writer.bitbuffer, fast.coding.writer.bitbuffer);
  EXPECT_EQ(literal.coding.writer.bitcount, fast.coding.writer.bitcount);
  EXPECT_EQ(literal.coding.writer.bytecount, fast.coding.writer.bytecount);
  ASSERT_EQ(literal.seen.size(), fast.seen.size());
  for (std::size_t i = 0; i < literal.seen.size(); ++i) {
    ASSERT_EQ(literal.seen[i].first, fast.seen[i].first) << "progress point " << i;
    ASSERT_EQ(literal.seen[i].second, fast.seen[i].second) << "the screen differs at progress point " << i;
  }
  const auto l = literal.finish(), f = fast.finish();
  EXPECT_EQ(l.first, f.first) << "stream";
  EXPECT_EQ(l.second, f.second) << "key frame";
}

// Both forms of the frame loop's steps after the render.
inline void keyframeliteral(side& s) { codekeyframe(s.coding, s.g); }
inline void keyframefast(side& s) { codekeyframefast(s.coding, s.g); }
inline void repairliteral(side& s) {
  repairframe(s.g);
  drawprogress(s.g, progresspoint::repair);
}
inline void repairfast(side& s) {
  repairframefast(s.g);
  drawprogress(s.g, progresspoint::repair);
}
inline void codeliteral(side& s) { coderesidual(s.coding, s.g); }
inline void codefast(side& s) { coderesidualfast(s.coding, s.g); }
inline void copyandzoomliteral(side& s) {
  copypane(s.g, CURRENTPANE, PREVIOUSPANE);
  drawprogress(s.g, progresspoint::copy);
  zoompane(s.g, CURRENTPANE, PREDICTIONPANE);
  drawprogress(s.g, progresspoint::zoom);
}
inline void copyandzoomfast(side& s) {
  copypanefast(s.g, CURRENTPANE, PREVIOUSPANE);
  drawprogress(s.g, progresspoint::copy);
  zoompanefast(s.g, CURRENTPANE, PREDICTIONPANE);
  drawprogress(s.g, progresspoint::zoom);
}

}  // namespace zoomqt::testkit::passes
