// The skip masks: the 5 x 5 window of interiorskip taken apart into a test
// along the rows and one down the columns, over whole rows of the screen.
//
// interiorskip reads the prediction pane at pane x and y from -2 to 193,
// dx outer and dy inner, and stops at the first non-zero value; what it
// answers is only whether all 25 are 0, which the order of the reads cannot
// change. Points outside the pane area read 0 (getpanepixel); the rest lie
// on the screen (the static_asserts below).
#include "render/interiorskipmask.h"

#include <algorithm>
#include <cstring>

#include "display/pane.h"
#include "render/frametranspose.h"
#include "runcounts.h"

namespace zoomqt {

namespace {

// nonzero[v][u]: 1 for a non-zero prediction value at pane point (u - 2, v - 2), else 0,
// row by row as the screen holds it.
constexpr int SPAN = FRAMESIZE + 4;
using nonzerogrid = std::uint8_t[SPAN][SPAN];

// The separable 5 x 5 test: along each row, then down the columns, both
// over whole rows, giving 1 where the window is all 0; then into scan order.
void skipmaskfrom(const nonzerogrid& nonzero, std::uint8_t* skipped) {
  std::uint8_t across[SPAN][FRAMESIZE], window[FRAMESIZE][FRAMESIZE];  // window: the skip, row by row
  for (int v = 0; v < SPAN; ++v)
    for (int x = 0; x < FRAMESIZE; ++x)
      across[v][x] = nonzero[v][x] | nonzero[v][x + 1] | nonzero[v][x + 2] | nonzero[v][x + 3] | nonzero[v][x + 4];
  for (int y = 0; y < FRAMESIZE; ++y)
    for (int x = 0; x < FRAMESIZE; ++x)
      window[y][x] = 1 ^ (across[y][x] | across[y + 1][x] | across[y + 2][x] | across[y + 3][x] | across[y + 4][x]);
  transposeframe(&window[0][0], FRAMESIZE, skipped, FRAMESIZE);
}

// The prediction pane's points the skip reads, straight from the screen:
// pane x and y from -2 to 193, of which those below 0 lie outside the pane
// area and read 0, as getpanepixel reads them; the rest lie inside the pane
// area and on the screen. frame(pane, y, row) puts those of row y of the
// frame area into row[0..FRAMESIZE - 1]; the rows before it are in place.
static_assert(FRAMESIZE + 2 <= PANEWIDTH && FRAMESIZE + 2 <= PANEHEIGHT);
static_assert(paneoriginx(PREDICTIONPANE) + PANEWIDTH <= SCREENWIDTH &&
              paneoriginy(PREDICTIONPANE) + PANEHEIGHT <= SCREENHEIGHT);

template <class inframe>
void readprediction(const graphics& g, nonzerogrid& nonzero, inframe&& frame) {
  if (!g.open) graphicsnotinitialized();
  const std::uint8_t* pane = g.pixels + paneoriginy(PREDICTIONPANE) * SCREENWIDTH + paneoriginx(PREDICTIONPANE);
  std::fill(&nonzero[0][0], &nonzero[2][0], std::uint8_t{0});
  for (int y = 0; y < SPAN - 2; ++y) {
    std::uint8_t* row = nonzero[y + 2];
    const std::uint8_t* screen = pane + y * SCREENWIDTH;
    row[0] = row[1] = 0;
    const int framewidth = y < FRAMESIZE ? FRAMESIZE : 0;
    if (framewidth != 0) frame(pane, y, row + 2);
    for (int x = framewidth; x < SPAN - 2; ++x) row[x + 2] = screen[x] != 0;
  }
}

}  // namespace

void interiorskipmask(const graphics& g, std::uint8_t* skipped) {
  nonzerogrid nonzero;
  readprediction(g, nonzero, [](const std::uint8_t* pane, int y, std::uint8_t* row) {
    for (int x = 0; x < FRAMESIZE; ++x) row[x] = pane[y * SCREENWIDTH + x] != 0;
  });
  skipmaskfrom(nonzero, skipped);
}

void speculativeskipmask(const graphics& g, std::uint8_t* skipped) {
  // zoompane puts current frame pixel (48 + x / 2, 48 + y / 2) at (x, y).
  constexpr int FROM = FRAMESIZE / 4;
  const std::uint8_t* frame = g.pixels + paneoriginy(CURRENTPANE) * SCREENWIDTH + paneoriginx(CURRENTPANE);
  nonzerogrid nonzero;
  // Each row twice, each pixel twice along it.
  readprediction(g, nonzero, [frame](const std::uint8_t*, int y, std::uint8_t* row) {
    if (y % 2 == 1) {
      std::memcpy(row, row - SPAN, FRAMESIZE);
      return;
    }
    const std::uint8_t* from = frame + (FROM + y / 2) * SCREENWIDTH + FROM;
    for (int x = 0; x < FRAMESIZE / 2; ++x) row[2 * x] = row[2 * x + 1] = from[x] != 0;
  });
  skipmaskfrom(nonzero, skipped);
}

}  // namespace zoomqt
