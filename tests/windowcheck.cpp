// zoomqt_windowcheck --frame CAPTURE.png SCREEN.png: checks that a capture
// of the window shows exactly the colours of an exported screen PNG (such
// as one of --frames), pixel for pixel at the window's scale.
//
// zoomqt_windowcheck --corner CAPTURE.png SCREEN.png: the same, except in
// the band of the screen's bottom rows where the window shows its status in
// full screen, which must show something else: the status is laid over the
// screen there and nowhere else.
//
// zoomqt_windowcheck CAPTURE.png SCREENFILE: checks a capture of
// zoomqt-view's window (an RGB PNG of the window alone) against what the
// window must show once a run has ended: the palette bar's colours on their
// rows and the label "44", both as the system's own set-up and outtextxy
// draw them, and the current frame pane and the rest of the screen as the
// run left them in its screen file. Prints what it checked; status 1 on any
// difference.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/setupscreen.h"
#include "display/pane.h"
#include "display/rgb8.h"
#include "screenfile/screenreader.h"

namespace zoomqt {
namespace {

struct capture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgbpixels;
  const std::uint8_t* at(int x, int y) const { return &rgbpixels[(std::size_t{3} * (std::size_t(y) * width + x))]; }
};

bool readcapture(const char* path, capture& c) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  c.width = static_cast<int>(image.width);
  c.height = static_cast<int>(image.height);
  c.rgbpixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, c.rgbpixels.data(), 0, nullptr) != 0;
}

// The window's placement rule: the largest whole factor that fits, centred.
struct placement {
  int factor, left, top;
};

int failures = 0;

void expectcolour(const capture& c, const placement& p, int x, int y, rgb expected, const char* what) {
  const std::uint8_t want[3] = {expandcomponent(expected.red), expandcomponent(expected.green),
                                expandcomponent(expected.blue)};
  // Every window pixel of the screen pixel's factor x factor block.
  for (int by = 0; by < p.factor; ++by)
    for (int bx = 0; bx < p.factor; ++bx) {
      const std::uint8_t* got = c.at(p.left + x * p.factor + bx, p.top + y * p.factor + by);
      if (got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) continue;
      if (++failures <= 10)
        std::printf("  %s: screen (%d, %d) shows %d,%d,%d instead of %d,%d,%d\n", what, x, y, got[0], got[1],
                    got[2], want[0], want[1], want[2]);
      return;
    }
}

int check(const char* capturepath, const char* screenpath) {
  capture c;
  if (!readcapture(capturepath, c)) {
    std::printf("cannot read capture %s\n", capturepath);
    return 1;
  }
  screensnapshot s;
  std::string why;
  if (readscreenfile(screenpath, s, &why) != screencopy::whole) {
    std::printf("cannot read screen file %s: %s\n", screenpath, why.c_str());
    return 1;
  }
  const int f = std::min(c.width / SCREENWIDTH, c.height / SCREENHEIGHT);
  if (f < 1) {
    std::printf("window %dx%d is smaller than the screen\n", c.width, c.height);
    return 1;
  }
  const placement p{f, (c.width - SCREENWIDTH * f) / 2, (c.height - SCREENHEIGHT * f) / 2};
  std::printf("window %dx%d, screen at factor %d from (%d, %d)\n", c.width, c.height, f, p.left, p.top);

  // What set-up and the last label draw, computed by the system's own code.
  graphics expected;
  setupscreen(expected);
  for (std::int16_t y = 0; y < 10; ++y)
    for (std::int16_t x = 0; x < 30; ++x) putpixel(expected, x, y, 0);
  outtextxy(expected, 0, 0, "44");

  std::printf("palette bar: rows 0 to 511, columns 1000 to 1023\n");
  for (int y = 0; y <= 511; ++y)
    for (int x = 1000; x <= 1023; ++x)
      expectcolour(c, p, x, y, expected.palette[getpixel(expected, x, y)], "palette bar");
  std::printf("label area: \"44\" in columns 0 to 29, rows 0 to 9\n");
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) expectcolour(c, p, x, y, expected.palette[getpixel(expected, x, y)], "label");

  auto screencolour = [&](int x, int y) { return s.palette[s.pixels[std::size_t{SCREENWIDTH} * y + x]]; };
  std::printf("current frame pane: frame area as in the screen file\n");
  for (int y = 0; y < FRAMESIZE; ++y)
    for (int x = 0; x < FRAMESIZE; ++x) {
      const int sx = paneoriginx(CURRENTPANE) + x, sy = paneoriginy(CURRENTPANE) + y;
      expectcolour(c, p, sx, sy, screencolour(sx, sy), "current frame pane");
    }
  std::printf("whole screen as in the screen file\n");
  for (int y = 0; y < SCREENHEIGHT; ++y)
    for (int x = 0; x < SCREENWIDTH; ++x) expectcolour(c, p, x, y, screencolour(x, y), "screen");

  std::printf(failures == 0 ? "window shows the final screen\n" : "%d differences\n", failures);
  return failures == 0 ? 0 : 1;
}

// The screen's bottom rows, where the status line goes (below every pane).
constexpr int CORNERTOP = SCREENHEIGHT - 14;

int checkframe(const char* capturepath, const char* pngpath, bool corner = false) {
  capture c, want;
  if (!readcapture(capturepath, c) || !readcapture(pngpath, want)) {
    std::printf("cannot read %s or %s\n", capturepath, pngpath);
    return 1;
  }
  const int f = std::min(c.width / SCREENWIDTH, c.height / SCREENHEIGHT);
  if (f < 1 || want.width != SCREENWIDTH || want.height != SCREENHEIGHT) {
    std::printf("window %dx%d or screen %dx%d does not fit\n", c.width, c.height, want.width, want.height);
    return 1;
  }
  const int left = (c.width - SCREENWIDTH * f) / 2, top = (c.height - SCREENHEIGHT * f) / 2;
  long differences = 0, incorner = 0;
  for (int y = 0; y < SCREENHEIGHT * f; ++y)
    for (int x = 0; x < SCREENWIDTH * f; ++x) {
      const std::uint8_t* got = c.at(left + x, top + y);
      const std::uint8_t* expected = want.at(x / f, y / f);
      if (got[0] == expected[0] && got[1] == expected[1] && got[2] == expected[2]) continue;
      if (corner && y / f >= CORNERTOP) {
        ++incorner;
        continue;
      }
      if (++differences <= 5)
        std::printf("  window (%d, %d) shows %d,%d,%d instead of %d,%d,%d\n", left + x, top + y, got[0], got[1],
                    got[2], expected[0], expected[1], expected[2]);
    }
  if (corner) {
    std::printf(incorner > 0 ? "the status is laid over the bottom rows (%ld pixels)\n"
                             : "no status in the bottom rows (%ld pixels differ)\n",
                incorner);
    if (incorner == 0) return 1;
  }
  std::printf(differences == 0 ? "window shows %s\n" : "window differs from %s\n", pngpath);
  return differences == 0 ? 0 : 1;
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--frame") return zoomqt::checkframe(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--corner") return zoomqt::checkframe(argv[2], argv[3], true);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: zoomqt_windowcheck CAPTURE.png SCREENFILE | --frame CAPTURE.png SCREEN.png | --corner "
                 "CAPTURE.png SCREEN.png\n");
    return 2;
  }
  return zoomqt::check(argv[1], argv[2]);
}
