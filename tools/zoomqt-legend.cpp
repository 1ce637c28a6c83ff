// zoomqt-legend SCREENFILE OUT.png [--frame N]: the screen as it stood at
// the end of frame N (default 6) with a numbered tag on each part and a
// key that says what each part shows, drawn with the screen's own 8 x 8
// font into the unused panes, saved by the rules of zoomqt-view --png. It
// makes the labelled picture of the viewer's documentation.
#include <cstdio>
#include <string>

#include "common/commandline.h"
#include "common/framenumbers.h"
#include "common/outputpaths.h"
#include "common/toolexit.h"
#include "screenfile/screenreader.h"
#include "view/screenpng.h"

namespace zoomqt {
namespace {

constexpr const char* TOOL = "zoomqt-legend";

struct tag {
  std::int16_t x, y;
  const char* text;
};

// Where each part's number goes: beside the part, on ground that is black
// at the ends of the frames shown (above, between or below the features).
constexpr tag TAGS[] = {
    {32, 0, "<1"},     // the frame label, top left
    {196, 104, "2"},   // current frame pane, right of its frame area
    {546, 104, "3"},   // previous frame pane
    {700, 300, "4"},   // prediction pane, below its frame area
    {196, 354, "5"},   // residual pane
    {920, 56, "6>"},   // histogram bars, from x 960 leftwards
    {958, 540, "7>"},  // marker column, x 975
    {1000, 516, "^8"}, // palette bar, x 1000 to 1023, rows 2 to 510
    {546, 354, "9"},   // pane 4
    {896, 354, "9"},   // pane 5
};

constexpr const char* KEY[] = {
    "1 frame label: the frame being worked on, 01 to 44",
    "2 current frame (pane 0): rendered column by column,",
    "  then repaired; the residual's histogram dots may",
    "  fall into it",
    "3 previous frame (pane 1): the frame just finished",
    "4 prediction (pane 2): the centre of the frame before,",
    "  enlarged twofold; the next frame is coded against it",
    "5 residual (pane 3): frame minus prediction, mod 256;",
    "  each coded pixel marked in colour 40",
    "6 histogram: a bar per residual value 1 to 255 (row",
    "  value + 65), one pixel longer per 20 more counts",
    "7 marker column: a point (colour 200) at row n for",
    "  each new highest escape count n",
    "8 palette bar: colours 1 to 255 on the even rows",
    "9 panes 4 and 5: not used (this key is drawn there)",
};

// The brightest palette entry, for text that stands out on any picture.
std::uint8_t brightest(const graphics& g) {
  int best = 1, bestsum = -1;
  for (int k = 1; k < 256; ++k) {
    const int sum = g.palette[k].red + g.palette[k].green + g.palette[k].blue;
    if (sum > bestsum) best = k, bestsum = sum;
  }
  return static_cast<std::uint8_t>(best);
}

// Text on a black ground one pixel wider than its cells.
void label(graphics& g, std::int16_t x, std::int16_t y, const char* text) {
  const auto width = static_cast<std::int16_t>(8 * std::string(text).size());
  for (std::int16_t yy = y - 1; yy <= y + 8; ++yy)
    for (std::int16_t xx = x - 1; xx <= x + width; ++xx) putpixel(g, xx, yy, 0);
  outtextxy(g, x, y, text);
}

int drawlegend(const std::string& screenfile, const std::string& out, int frame) {
  screenreader reader;
  screensnapshot shot;
  std::string why;
  if (!reader.open(screenfile, &why) || !reader.framesnapshot(frameindexof(frame), shot)) {
    if (why.empty()) why = "no screen of frame " + framenumbertext(frame) + (reader.failed() ? ": " + reader.failure() : "");
    std::fprintf(stderr, "%s: %s: %s\n", TOOL, screenfile.c_str(), why.c_str());
    return 1;
  }
  // The screen's own drawing operations over a copy of the picture.
  graphics g;
  openscreen(g);
  std::copy(shot.palette.begin(), shot.palette.end(), g.palette);
  std::copy(shot.pixels.begin(), shot.pixels.end(), g.pixels);
  setcolor(g, brightest(g));
  for (const tag& t : TAGS) label(g, t.x, t.y, t.text);
  std::int16_t y = 380;
  for (const char* line : KEY) {
    label(g, 360, y, line);
    y += 12;
  }
  std::copy(g.pixels, g.pixels + shot.pixels.size(), shot.pixels.begin());
  if (!writescreenpng(shot, out, &why)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", TOOL, out.c_str(), why.c_str());
    return 1;
  }
  return 0;
}

int legendmain(int argc, char** argv) {
  commandline line(TOOL, "SCREENFILE OUT",
                   "Saves a frame-end screen of a screen file with a numbered tag on each part of the screen and a "
                   "key that says what each part shows, drawn with the screen's own font into the unused panes, by "
                   "the rules of zoomqt-view --png. It makes the labelled picture of the viewer's documentation "
                   "(docs/legend.png).");
  line.footer("Exit status: 0 the picture written, 1 the screen file could not be read or OUT written, 2 usage "
              "error.");
  std::string screenfile, out;
  int frame = 6;
  line.positionalname("SCREENFILE", "a screen file of a finished run (zoomqt-view --keep)", screenfile, true);
  line.positionalname("OUT", "the PNG to write", out, true);
  line.wholenumber("--frame", "N", "the frame whose end screen is shown, 1 to 44, as the screen's label counts",
                   frame, FIRSTFRAMENUMBER, LASTFRAMENUMBER);
  if (auto done = line.parse(argc, argv, stdout, stderr, 2)) return finishstandardoutput(TOOL, *done, 1);
  if (auto why = checkoutputfile(out)) {
    std::fprintf(stderr, "%s: %s: %s\n", TOOL, out.c_str(), why->c_str());
    return 1;
  }
  return finishstandardoutput(TOOL, drawlegend(screenfile, out, frame), 1);
}

}  // namespace
}  // namespace zoomqt

int main(int argc, char** argv) { return zoomqt::legendmain(argc, argv); }
