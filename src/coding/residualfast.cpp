// The residual pass straight over the framebuffer.
//
// residualpane reads the actual and the predicted pane while its own dots
// land on the screen, so in general the pass must run in its own order: a
// dot landing ahead of it in either pane is read there later, one landing
// behind it stays, and the current pixel is written back after its dot.
//
// Most frames, though, draw no dot where the pass reads or writes. That
// can be known beforehand: take the plain differences of the two panes as
// they stand and count them; the dots of value d then take the counts
// histogram[d] + 1 up to histogram[d] + (its number), and whether any of
// them lies in the frame area of one of the three panes follows from where
// those counts plot. If none does, the pass reads exactly those plain
// differences (the first dot to change a read would have to be one of
// them), its write-backs change nothing, and its dots meet none of its
// other writes. The residual pane then gets the plain differences, and the
// dots and counts follow from them: column by column when someone watches
// the drawing, so that each column's progress point sees what the literal
// pass shows there, and all at once otherwise.
#include <algorithm>
#include <array>
#include <utility>

#include "coding/residual.h"
#include "display/pane.h"

namespace zoomqt {

namespace {

using residualframe = std::array<std::uint8_t, FRAMEPIXELS>;  // row by row

// residualpane's own order, without the pane calls' checks (the frame
// areas lie inside the screen).
void residualinorder(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted,
                     std::uint8_t out) {
  std::uint8_t* const a = panerow(g, actual, 0);
  std::uint8_t* const p = panerow(g, predicted, 0);
  std::uint8_t* const o = panerow(g, out, 0);
  for (int x = 0; x < FRAMESIZE; ++x) {
    for (int y = 0; y < FRAMESIZE; ++y) {
      const int at = y * SCREENWIDTH + x;
      const std::uint8_t pv = p[at];
      const auto d = static_cast<std::uint8_t>(a[at] - pv);
      if (d != 0) {
        countresidual(state, g, d);
        a[at] = static_cast<std::uint8_t>(pv + d);
      }
      o[at] = d;
    }
    drawprogress(g, progresspoint::residualcolumn);
  }
}

// Whether a count from lo to hi (no wrap) plots at a screen column from x0
// to x0 + FRAMESIZE - 1. The column falls as the count grows.
bool countsplotin(int lo, int hi, int x0) {
  const int leftmost = histogramx(static_cast<std::uint16_t>(hi));
  const int rightmost = histogramx(static_cast<std::uint16_t>(lo));
  return leftmost <= x0 + FRAMESIZE - 1 && rightmost >= x0;
}

// Whether the next n dots of d, from its count now, reach the frame area of pane.
bool dotsreach(std::uint16_t count, int n, std::uint8_t d, std::uint8_t pane) {
  const int row = histogramy(d) - paneoriginy(pane);
  if (n == 0 || row < 0 || row >= FRAMESIZE) return false;
  const int lo = count + 1, hi = count + n, x0 = paneoriginx(pane);
  if (hi <= 65535) return countsplotin(lo, hi, x0);
  return (lo <= 65535 && countsplotin(lo, 65535, x0)) || countsplotin(0, hi - 65536, x0);
}

// The dots of the counts lo to hi (no wrap) of d: every column from where
// hi plots to where lo plots, since the column moves by at most one from
// one count to the next.
void drawdots(graphics& g, std::uint8_t d, int lo, int hi) {
  for (int x = histogramx(static_cast<std::uint16_t>(hi)); x <= histogramx(static_cast<std::uint16_t>(lo)); ++x)
    putpixel(g, static_cast<std::int16_t>(x), histogramy(d), HISTOGRAMCOLOUR);
}

// The next n occurrences of d counted, and their dots drawn.
void countmany(residualstate& state, graphics& g, std::uint8_t d, int n) {
  if (n == 0) return;
  const int lo = state.histogram[d] + 1, hi = state.histogram[d] + n;
  if (lo <= 65535) drawdots(g, d, lo, std::min(hi, 65535));
  if (hi > 65535) drawdots(g, d, 0, hi - 65536);
  state.histogram[d] = static_cast<std::uint16_t>(hi);
}

}  // namespace

void residualpanefast(residualstate& state, graphics& g, std::uint8_t actual, std::uint8_t predicted,
                      std::uint8_t out) {
  residualframe plain;
  for (int y = 0; y < FRAMESIZE; ++y) {
    const std::uint8_t* a = panerow(std::as_const(g), actual, y);
    const std::uint8_t* p = panerow(std::as_const(g), predicted, y);
    for (int x = 0; x < FRAMESIZE; ++x) plain[y * FRAMESIZE + x] = static_cast<std::uint8_t>(a[x] - p[x]);
  }
  // Counted in four tallies, so that a run of one value does not wait on one counter.
  std::array<std::array<int, 256>, 4> tallies{};
  for (std::size_t i = 0; i < plain.size(); i += 4)
    for (std::size_t t = 0; t < 4; ++t) ++tallies[t][plain[i + t]];
  std::array<int, 256> occurs{};
  for (int d = 0; d < 256; ++d) occurs[d] = tallies[0][d] + tallies[1][d] + tallies[2][d] + tallies[3][d];
  for (int d = 1; d < 256; ++d)
    for (const std::uint8_t pane : {actual, predicted, out})
      if (dotsreach(state.histogram[d], occurs[d], static_cast<std::uint8_t>(d), pane))
        return residualinorder(state, g, actual, predicted, out);

  if (g.watcher == nullptr) {
    for (int y = 0; y < FRAMESIZE; ++y) std::copy_n(&plain[y * FRAMESIZE], FRAMESIZE, panerow(g, out, y));
    for (int d = 1; d < 256; ++d) countmany(state, g, static_cast<std::uint8_t>(d), occurs[d]);
    return;
  }
  std::uint8_t* const o = panerow(g, out, 0);
  for (int x = 0; x < FRAMESIZE; ++x) {
    for (int y = 0; y < FRAMESIZE; ++y) {
      const std::uint8_t d = plain[y * FRAMESIZE + x];
      if (d != 0) countresidual(state, g, d);
      o[y * SCREENWIDTH + x] = d;
    }
    drawprogress(g, progresspoint::residualcolumn);
  }
}

}  // namespace zoomqt
