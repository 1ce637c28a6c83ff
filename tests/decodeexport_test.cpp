// The exports of zoomqt-decode read back with the libraries that wrote them,
// and its command line end to end over files in a scratch directory.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/palette.h"
#include "app/setupscreen.h"
#include "coding/codingstage.h"
#include "common/toolexit.h"
#include "decode/contactsheet.h"
#include "decode/decodecli.h"
#include "decode/zoomfigures.h"
#include "display/rgb8.h"
#include "export/exportoptions.h"
#include "export/gifexport.h"
#include "export/pngexport.h"
#include "export/videoexport.h"
#include "files/atomicwrite.h"
#include "testkit/codedrun.h"
#include "testkit/framenumbering.h"
#include "testkit/gifread.h"
#include "testkit/syntheticruns.h"
#include "testkit/tempdir.h"
#include "testkit/videoread.h"

namespace zoomqt {
namespace {

using bytes = std::vector<std::uint8_t>;

// An indexed PNG as libpng gives it back, one byte per pixel and no padding between rows, so the
// pixel at (x, y) is byte y * width + x. at() checks neither bound. A default one, with all sizes
// 0 and no pixels, is what pngfrom returns for a file it cannot read.
struct readpng {
  int width = 0, height = 0, depth = 0, colourtype = 0;
  std::vector<rgb8> palette;
  bytes pixels;  // row by row
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a PNG held in memory, so the tests can look at an encoder's bytes without a file
// between. A file that libpng rejects adds a test failure and comes back empty; callers therefore
// assert the width or the pixel count before they index into the pixels.
readpng pngfrom(const bytes& file) {
  // The read position lives on this function's stack. That is enough because png_read_png below
  // takes in the whole image before it returns, so the callback does not run after the function
  // has ended.
  struct source {
    const bytes* data;
    std::size_t at = 0;
  } src{&file};
  readpng out;
  // With no error handlers given, libpng prints its message and jumps to the point that setjmp
  // marks below. That point must therefore be set before the first call that reads from the file.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 the first time and the reading goes on. After an error libpng jumps back here
  // with another value, and this branch frees both structures, since the normal path to the end of
  // the function was cut off.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng could not read the file";
    return {};
  }
  // libpng asks for exactly n bytes and has no way to accept fewer. A request past the end of the
  // data must end in png_error, which does not return, so the copy below it never reads outside
  // the vector.
  png_set_read_fn(png, &src, [](png_structp p, png_bytep data, png_size_t n) {
    auto* s = static_cast<source*>(png_get_io_ptr(p));
    if (s->at + n > s->data->size()) png_error(p, "short");
    std::copy_n(s->data->data() + s->at, n, data);
    s->at += n;
  });
  // The identity transform leaves the pixels as they are stored, so a palette image yields its
  // indices and not RGB triples. The index comparisons in the tests rest on that.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.depth = png_get_bit_depth(png, info);
  out.colourtype = png_get_color_type(png, info);
  // colours will point into memory that info owns, and so do the rows fetched below. Both are
  // copied into out before png_destroy_read_struct frees them. For an image without a palette the
  // count stays 0 and the palette stays empty.
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < out.height; ++y) out.pixels.insert(out.pixels.end(), rows[y], rows[y] + out.width);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

// One coded run and its decoding, shared by the tests of this suite and built once before the
// first of them. The tests must only read it: one that needs fewer frames cuts the copy that
// colouredframes returns.
class Exports : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    run = new codedrun(sparserun());
    // The decoding takes its input from the run's files, so the run has to be made first.
    decoded = new decodedrun(decoderun(run->files()));
  }
  static void TearDownTestSuite() {
    delete decoded;
    delete run;
  }
  static codedrun* run;
  static decodedrun* decoded;
};
codedrun* Exports::run = nullptr;
decodedrun* Exports::decoded = nullptr;

TEST(Palette8, SpreadsSixBitComponentsToTheNearestEightBitValue) {
  EXPECT_EQ(expandcomponent(0), 0);
  EXPECT_EQ(expandcomponent(63), 255);
  // An error of at most a half means the nearest whole value was chosen. For 32 the exact value is
  // 32 * 255 / 63 = 129.52, so 130 passes with an error of 0.48 while 129, cut off instead of
  // rounded, would fail with 0.52.
  for (int c = 0; c < 64; ++c) EXPECT_LE(std::abs(expandcomponent(static_cast<std::uint8_t>(c)) - c * 255.0 / 63), 0.5);
  const palette8 p = widenpalette(systempalette());
  EXPECT_EQ(p[0], rgb8{});
  // Entry 0 has its own check above and is expected to be black, so the comparison with
  // palettecolour begins at 1.
  for (int k = 1; k < 256; ++k) {
    const rgb c = palettecolour(k);
    EXPECT_EQ(p[k], (rgb8{expandcomponent(c.red), expandcomponent(c.green), expandcomponent(c.blue)})) << k;
  }
}

TEST_F(Exports, PngHoldsTheFramesIndicesAndThePalette) {
  ASSERT_FALSE(decoded->problem);
  // The key frame, the first frame after it, one from the middle and the last.
  for (int k : {0, 1, 22, FRAMECOUNT - 1}) {
    const readpng png = pngfrom(encodepng(framepicture(decoded->frames[k]), widenpalette(systempalette())));
    EXPECT_EQ(png.width, FRAMESIZE);
    EXPECT_EQ(png.height, FRAMESIZE);
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colourtype, PNG_COLOR_TYPE_PALETTE);
    const palette8 expected = widenpalette(systempalette());
    // Comparing whole vectors demands the same number of entries in the same order, so a writer
    // that dropped unused colours or sorted them would fail here even if the picture looked right.
    EXPECT_EQ(png.palette, std::vector<rgb8>(expected.begin(), expected.end()));
    // This must stop the test on a mismatch, because the loops below index the PNG's pixels
    // without a check of their own.
    ASSERT_EQ(png.pixels.size(), decoded->frames[k].size());
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x)
        ASSERT_EQ(png.pixels[y * FRAMESIZE + x], framepixel(decoded->frames[k], x, y)) << k << " " << x << "," << y;
  }
}

// Each frame gets the same palette, which is why the GIF made from them is expected to need no
// local colour table. The vector is the caller's own, so it may be shortened freely.
std::vector<colouredpicture> colouredframes(const decodedrun& run) {
  std::vector<colouredpicture> frames;
  for (const framepixels& f : run.frames) frames.push_back({framepicture(f), widenpalette(systempalette())});
  return frames;
}

// Turns the palette into the colour type of the GIF reader, so that whole colour tables can be
// compared with one ==.
std::vector<testkit::gifcolour> gifcolours(const palette8& p) {
  std::vector<testkit::gifcolour> out;
  for (const rgb8& c : p) out.push_back({c.red, c.green, c.blue});
  return out;
}

// Read back by giflib's decoder and composed as a viewer shows them, the
// frames are the decoded frames, each stored as the smallest rectangle that
// holds what changed since the frame before.
TEST_F(Exports, GifHoldsEveryFrameInOrderAsChangedRectanglesAndLoops) {
  const std::vector<colouredpicture> frames = colouredframes(*decoded);
  // Scale 1, a delay of 7 hundredths of a second for each frame but the last, and 50 for the last.
  // The two delays differ so that the check below can tell whether the last frame got its own.
  const testkit::decodedgif gif = testkit::decodegif(encodegif(frames, 1, 7, 50));
  ASSERT_TRUE(gif.read) << gif.problem;
  EXPECT_EQ(gif.width, FRAMESIZE);
  EXPECT_EQ(gif.height, FRAMESIZE);
  EXPECT_TRUE(gif.loops);
  EXPECT_EQ(gif.globalcolours, gifcolours(widenpalette(systempalette())));
  ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(FRAMECOUNT));
  // Sums the areas of the stored rectangles. The comparison after the loop needs the sum to be
  // below 44 * 36864 = 1622016, the cost of storing every frame whole, so the rectangles must
  // really save something.
  std::size_t stored = 0;
  for (int k = 0; k < FRAMECOUNT; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const testkit::composedgifframe& f = gif.frames[k];
    EXPECT_TRUE(f.indices == frames[k].picture.pixels);
    EXPECT_EQ(f.delay, k + 1 == FRAMECOUNT ? 50 : 7);
    // Each frame must stay on the canvas when the next is drawn. Only the changed rectangle is
    // stored, so any disposal that cleared or restored the canvas would lose the unchanged pixels
    // around it.
    EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
    EXPECT_FALSE(f.localcolours);
    stored += static_cast<std::size_t>(f.width) * f.height;
    // The first frame has nothing before it to differ from, so it must cover the whole canvas. The
    // rest of the loop body reads frame k - 1 and has to be skipped for it.
    if (k == 0) {
      EXPECT_EQ(f.width * f.height, FRAMEPIXELS);
      continue;
    }
    // Every changed pixel lies inside, and each edge of the rectangle holds one.
    bool left = false, right = false, top = false, bottom = false;
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x) {
        // Only changed pixels count towards the four edges. If two successive frames were equal,
        // no edge would be touched and the check after the loops would fail, so this test needs a
        // run in which every frame changes something.
        if (frames[k].picture.at(x, y) == frames[k - 1].picture.at(x, y)) continue;
        ASSERT_TRUE(x >= f.left && x < f.left + f.width && y >= f.top && y < f.top + f.height) << x << "," << y;
        // Holding every change is not enough to be the smallest rectangle; each edge must also
        // touch one. With left 5 and width 3 the columns are 5 to 7, so the right edge counts as
        // touched by a change at x = 7.
        left |= x == f.left;
        right |= x == f.left + f.width - 1;
        top |= y == f.top;
        bottom |= y == f.top + f.height - 1;
      }
    EXPECT_TRUE(left && right && top && bottom) << f.left << "," << f.top << " " << f.width << "x" << f.height;
  }
  EXPECT_LT(stored, static_cast<std::size_t>(FRAMECOUNT) * FRAMEPIXELS);
}

TEST_F(Exports, ScaledGifAndPngAreTheFramesWidenedPixelForPixel) {
  std::vector<colouredpicture> frames = colouredframes(*decoded);
  // Three frames are enough to show the scaling, and each is already 576 by 576 pixels at this
  // scale.
  frames.resize(3);
  const testkit::decodedgif gif = testkit::decodegif(encodegif(frames, 3));
  ASSERT_TRUE(gif.read) << gif.problem;
  EXPECT_EQ(gif.width, 3 * FRAMESIZE);
  EXPECT_EQ(gif.height, 3 * FRAMESIZE);
  ASSERT_EQ(gif.frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    // No remainder can be negative, so the sum is 0 only if all four are 0. The rectangle must lie
    // on whole widened pixels; an edge at 4, say, would cut through the block that covers 3 to 5.
    EXPECT_EQ(gif.frames[k].left % 3 + gif.frames[k].top % 3 + gif.frames[k].width % 3 + gif.frames[k].height % 3, 0);
    const readpng png = pngfrom(encodepng(scaledpicture(frames[k].picture, 3), widenpalette(systempalette())));
    ASSERT_EQ(png.width, 3 * FRAMESIZE);
    ASSERT_EQ(png.height, 3 * FRAMESIZE);
    for (int y = 0; y < 3 * FRAMESIZE; ++y)
      for (int x = 0; x < 3 * FRAMESIZE; ++x) {
        // Whole-number division maps each 3 by 3 block back to its one source pixel: x = 3, 4 and
        // 5 all give column 1.
        const std::uint8_t expected = framepixel(decoded->frames[k], x / 3, y / 3);
        ASSERT_EQ(gif.frames[k].indices[static_cast<std::size_t>(y) * 3 * FRAMESIZE + x], expected) << x << "," << y;
        ASSERT_EQ(png.pixels[static_cast<std::size_t>(y) * 3 * FRAMESIZE + x], expected) << x << "," << y;
      }
  }
}

// One change to a picture 10 pixels wide and 6 high, and the rectangle it must give as left, top,
// width and height. The pairs are (x, y) and must lie inside that picture, since the test writes
// to them unchecked.
struct rectanglecase {
  const char* what;
  std::vector<std::pair<int, int>> changed;  // pixels given another index
  bool recoloured;                           // one palette entry changed
  changedrectangle expected;
};

TEST(ChangedRectangle, IsTheSmallestThatHoldsEveryChange) {
  // Widths and heights count both ends: changes at x = 2 and x = 8 in one row give 8 - 2 + 1 = 7
  // columns. The corners (9, 0) and (0, 5) span the whole 10 by 6 although only two pixels
  // changed.
  const rectanglecase cases[] = {
      {"nothing changed: one pixel, as GIF has no empty frame", {}, false, {0, 0, 1, 1}},
      {"one pixel", {{5, 4}}, false, {5, 4, 1, 1}},
      {"the last pixel", {{9, 5}}, false, {9, 5, 1, 1}},
      {"two corners", {{9, 0}, {0, 5}}, false, {0, 0, 10, 6}},
      {"a row's ends", {{2, 3}, {8, 3}}, false, {2, 3, 7, 1}},
      {"a column", {{4, 1}, {4, 4}, {4, 2}}, false, {4, 1, 1, 4}},
      {"new colours: the whole frame", {{1, 1}}, true, {0, 0, 10, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    colouredpicture before;
    before.picture.width = 10;
    before.picture.height = 6;
    before.picture.pixels.assign(60, 3);
    before.palette = widenpalette(systempalette());
    colouredpicture now = before;
    for (const auto& [x, y] : c.changed) now.picture.pixels[static_cast<std::size_t>(y) * 10 + x] = 4;
    // No pixel uses entry 200, as the picture holds only the indices 3 and 4. The whole frame is
    // expected all the same, so the rule goes by any difference between the palettes and not by
    // the colours on show.
    if (c.recoloured) now.palette[200] = {1, 2, 3};
    EXPECT_EQ(changedsince(before, now), c.expected);
  }
}

// ISO boxes for the MP4 tests: size, type, contents.
bytes mp4box(const char* type, const bytes& contents) {
  // A box's size counts its own 8 bytes of header, so six bytes of contents make a box of 14 and
  // an empty box would be 8.
  const std::size_t size = 8 + contents.size();
  bytes b(size);
  for (int i = 0; i < 4; ++i) {
    // The size goes out with its highest byte first: the shifts are 24, 16, 8 and 0. The type
    // follows as four plain letters, so the string passed in must have at least four.
    b[i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    b[4 + i] = static_cast<std::uint8_t>(type[i]);
  }
  std::copy(contents.begin(), contents.end(), b.begin() + 8);
  return b;
}

bytes joined(std::initializer_list<bytes> parts) {
  bytes all;
  for (const bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The top-level boxes' types in order.
std::string mp4boxes(const bytes& file) {
  std::string types;
  // Goes from header to header by the sizes alone and does not look inside a box. Fewer than 8
  // bytes at the end are not a header and end the walk, as does a size that points past the end of
  // the file.
  for (std::size_t at = 0; at + 8 <= file.size();) {
    const std::size_t size = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                             std::size_t{file[at + 2]} << 8 | file[at + 3];
    types += std::string(reinterpret_cast<const char*>(&file[at + 4]), 4) + " ";
    // A size below 8 cannot hold its own header. Stopping here keeps the loop finite, since a size
    // of 0 would leave the position where it is; the type has already been noted by then.
    if (size < 8) break;
    at += size;
  }
  return types;
}

// A fast start: moov moves before mdat and every chunk offset follows the
// pictures it points to, in stco (32-bit) and co64 (64-bit) tables alike.
TEST(FastStart, MoovGoesFirstAndTheChunkOffsetsFollowThePictures) {
  const bytes ftyp = mp4box("ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0});
  const bytes mdat = mp4box("mdat", {10, 11, 12, 13, 14, 15});
  // ftyp takes 16 bytes and mdat's header 8, so the first chunk starts at offset 24, on the byte
  // 10, and the second at 27, on the byte 13. The distinct contents let the checks below tell
  // where an offset lands.
  const std::size_t first = ftyp.size() + 8, second = first + 3;  // two chunks inside mdat
  // A chunk offset table: four bytes of version and flags, a four-byte count, then the entries
  // with their highest byte first, 4 bytes wide in stco and 8 in co64. The count is written into
  // its last byte alone, so a table here must stay below 256 entries.
  const auto table = [](const char* type, int width, std::vector<std::uint64_t> offsets) {
    bytes contents{0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(offsets.size())};
    for (std::uint64_t o : offsets)
      for (int i = width - 1; i >= 0; --i) contents.push_back(static_cast<std::uint8_t>(o >> (8 * i)));
    return mp4box(type, contents);
  };
  const bytes stbl = mp4box("stbl", joined({mp4box("stsz", {0, 0, 0, 0}), table("stco", 4, {first, second})}));
  // Two tracks, one with each kind of table. The tables sit under trak, mdia, minf and stbl, with
  // other boxes beside some of them, so finding them takes a walk down the tree and past siblings.
  const bytes moov = mp4box(
      "moov", joined({mp4box("mvhd", {0, 0, 0, 0}),
                      mp4box("trak", mp4box("mdia", mp4box("minf", stbl))),
                      mp4box("trak", mp4box("mdia", mp4box("minf", mp4box("stbl", table("co64", 8, {second})))))}));
  const bytes moved = movemoovfirst(joined({ftyp, mdat, moov}));
  EXPECT_EQ(mp4boxes(moved), "ftyp moov mdat ");
  ASSERT_EQ(moved.size(), ftyp.size() + mdat.size() + moov.size());
  // Each table's entries now point past moov to the same bytes.
  const std::size_t shift = moov.size();
  const auto at = [&moved](std::size_t offset) { return moved[offset]; };
  // Finds the first place where the four letters stand, which is 4 bytes into the box, after its
  // size. It searches the bytes and not the box tree, so the test's contents must not happen to
  // spell a type.
  const auto find = [&moved](const char* type) {
    return static_cast<std::size_t>(std::search(moved.begin(), moved.end(), type, type + 4) - moved.begin());
  };
  // From the type's first letter to the first entry it is 12 bytes: 4 of type, 4 of version and
  // flags, 4 of count.
  const std::size_t stco = find("stco") + 12, co64 = find("co64") + 12;
  const auto word = [&](std::size_t from, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | at(from + i);
    return v;
  };
  // moov is 144 bytes long here, so with it in front of mdat the offset 24 must become 168 and 27
  // must become 171. The total length of the file stays as it was.
  EXPECT_EQ(word(stco, 4), first + shift);
  EXPECT_EQ(word(stco + 4, 4), second + shift);
  EXPECT_EQ(word(co64, 8), second + shift);
  // Follows the new offsets to the bytes themselves. The sums above could agree with a wrong
  // layout; finding 10 and 13 shows that the pictures really are where the tables say.
  EXPECT_EQ(at(first + shift), 10);
  EXPECT_EQ(at(second + shift), 13);
  // Already fast, or not an MP4 at all: as it was.
  EXPECT_TRUE(movemoovfirst(joined({ftyp, moov, mdat})) == joined({ftyp, moov, mdat}));
  // Three bytes are too short for even one box header, and must come back untouched and not as an
  // error.
  EXPECT_TRUE(movemoovfirst(bytes{1, 2, 3}) == (bytes{1, 2, 3}));
  bytes broken = joined({ftyp, mdat, moov});
  broken[ftyp.size() + mdat.size() + 3] += 1;  // moov claims a byte past the file's end
  // The added byte raises moov's size from 144 to 145, one more than the file has left. That must
  // be reported as an output error, unlike the inputs above, which are handed back as they are.
  EXPECT_THROW(movemoovfirst(broken), outputerror);
}

TEST_F(Exports, AnMp4VideoStartsFast) {
  if (!videoavailable()) GTEST_SKIP() << "this build has no video";
  // A real file from the encoder, where the test above uses boxes built by hand. Four frames are
  // enough, as only the order of the top-level boxes matters.
  std::vector<colouredpicture> frames = colouredframes(*decoded);
  frames.resize(4);
  const std::string boxes = mp4boxes(encodevideo(frames, 1, videoformat::h264mp4, 10));
  // If there were no moov at the top level, find would give npos, which is not less than any
  // position, so the check fails in that case too.
  EXPECT_LT(boxes.find("moov"), boxes.find("mdat")) << boxes;
}

// Frames whose colours change carry their own colour table.
TEST(GifColours, AFrameWithOtherColoursHasItsOwnTable) {
  colouredpicture first;
  first.picture.width = 4;
  first.picture.height = 2;
  first.picture.pixels.assign(8, 1);
  first.palette = widenpalette(systempalette());
  colouredpicture second = first;
  // All eight pixels have index 1, so changing this entry changes the look of the whole picture
  // while its indices stay the same. A comparison of indices alone would miss it.
  second.palette[1] = {10, 20, 30};
  const testkit::decodedgif gif = testkit::decodegif(encodegif({first, second, second}));
  ASSERT_TRUE(gif.read) << gif.problem;
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_FALSE(gif.frames[0].localcolours);
  EXPECT_TRUE(gif.frames[1].localcolours);
  EXPECT_EQ(gif.frames[1].colours, gifcolours(second.palette));
  // The palettes differ, so the rectangle is the full 4 by 2.
  EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 8);
  // The third picture equals the second, so one pixel is enough for it. It still needs its own
  // table: the file's global table has the first picture's colours, and a frame without a local
  // table would fall back to those.
  EXPECT_TRUE(gif.frames[2].localcolours);
  EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, 1);
}

TEST_F(Exports, ContactSheetShowsEveryFrameUnderItsNumber) {
  const indexedpicture sheet = contactsheet(decoded->frames);
  EXPECT_EQ(sheet.width, sheetcellx(SHEETCOLUMNS - 1) + FRAMESIZE + SHEETMARGIN);
  // The height is where the row after the last would begin. Adding SHEETCOLUMNS - 1 to the frame
  // count rounds up to that row, whether or not the last row of the sheet is full.
  EXPECT_EQ(sheet.height, sheetcelly(FRAMECOUNT + SHEETCOLUMNS - 1));
  graphics lettering;  // the numbers as the screen draws them
  setupscreen(lettering);
  for (int k = 0; k < FRAMECOUNT; ++k) {
    const int x0 = sheetcellx(k), y0 = sheetcelly(k);
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x)
        ASSERT_EQ(sheet.at(x0 + x, y0 + SHEETLABELBAND + y), framepixel(decoded->frames[k], x, y)) << k;
    const std::string label = framenumbertext(framenumberof(k));
    // Clears a patch of 16 by 8 pixels, the room of a two-digit label, before each number is
    // drawn, so that nothing of the previous label can be left in the reference.
    for (std::int16_t y = 0; y < 8; ++y)
      for (std::int16_t x = 0; x < 16; ++x) putpixel(lettering, x, y, 0);
    outtextxy(lettering, 0, 0, label.c_str());
    // The label starts at the cell's upper left corner and the frame SHEETLABELBAND pixels below
    // it, so the label is compared at y0 and the picture above at y0 + SHEETLABELBAND.
    for (std::int16_t y = 0; y < 8; ++y)
      for (std::int16_t x = 0; x < 16; ++x) ASSERT_EQ(sheet.at(x0 + x, y0 + y), getpixel(lettering, x, y)) << k;
  }
  for (const testkit::numberedframe& f : testkit::NUMBEREDFRAMES) EXPECT_EQ(framenumbertext(f.number), f.label);
}

// Made-up figures of the zoom: a run of the model takes seconds, and these
// tests are about the command line and its output's form.
std::vector<zoomframefigures> madeupzoom() {
  std::vector<zoomframefigures> figures;
  // The figures differ from frame to frame, so a row printed for the wrong frame shows. The
  // remainder by 16 keeps the shift at 15 or less: widths go from 5 down to 5 / 32768 and then
  // start again at frame 17.
  for (int k = 0; k < FRAMECOUNT; ++k)
    figures.push_back({k + 1, -0.5, 0.25, 5.0 / (1 << (k % 16)), 20 + k, k, std::uint64_t{1000} * k, k, 2 * k});
  return figures;
}

// The command line over a scratch directory holding a run's files.
constexpr const char* NOVIDEO = "this build has no video: it was built without FFmpeg's libraries";

// Gives each test a scratch directory with a sound run in it and calls the tool's main function
// within the test process. What the tool printed is kept in two strings, which the next call of
// decode replaces.
class DecodeCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The run is coded once for the whole process, but its files are written anew for each test. A
    // test may therefore cut, delete or replace them without disturbing the others.
    static const codedrun run = sparserun();
    writefiles(run, dir);
  }

  void writefile(const char* name, const bytes& b) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns. A file that was already there is cut to nothing
    // first.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                      static_cast<std::streamsize>(b.size()));
  }

  int decode(std::vector<std::string> args) {
    args.insert(args.begin(), "zoomqt-decode");
    // The pointers refer to the strings in args, so args must not be changed once this list is
    // being filled; the program's name is inserted before that for this reason.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Two temporary files take the place of standard output and standard error. contents reads
    // each back and closes it, after which the system deletes it.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = decodemain(static_cast<int>(argv.size()), argv.data(), out, err, madeupzoom);
    stdoutput = contents(out);
    erroroutput = contents(err);
    return status;
  }

  // Returns all that was written to f and closes it, so the caller must not use f again. The
  // rewind is needed because the position stands at the end after the writing.
  static std::string contents(std::FILE* f) {
    std::rewind(f);
    std::string s;
    // c is an int so that EOF stays distinct from a byte of value 255; a char could not hold both.
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
  }

  // Counts line ends, so a last line without one is not counted. A count of 1 therefore also says
  // that the message ended its line.
  static int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

  testkit::tempdir scratch;
  // Refers to the path inside scratch. Members are initialised in the order they are declared, so
  // scratch has to stay above this line.
  const std::filesystem::path& dir = scratch.path();
  std::string stdoutput, erroroutput;
};

TEST_F(DecodeCommand, SoundFilesPassTheCheck) {
  EXPECT_EQ(decode({"--check", dir.string()}), EXITSOUND) << erroroutput;
  EXPECT_NE(stdoutput.find("all 44 frames rebuilt"), std::string::npos);
  EXPECT_EQ(erroroutput, "");
  EXPECT_EQ(decode({dir.string()}), EXITSOUND);  // the check is the default
  EXPECT_EQ(lines(stdoutput), 5);
}

// A command line, with DIR standing for the run's directory.
struct commandline {
  std::vector<std::string> args;
  std::string refusal;  // the one line on standard error; empty: accepted
};

TEST_F(DecodeCommand, CommandLinesAcceptedOrRefusedWithOneLine) {
  const std::string see = " (see zoomqt-decode --help)\n";
  const std::string notwhole = " is not a whole number from ";
  // Lines that must be accepted come first, then those that must be refused. The refused exports
  // whose absence is checked at the end use the names c and d, which no accepted line may use. Of
  // the limits, the sheet's width shows the sum: 9648 at scale 6 means 1608 pixels unscaled, so
  // scale 5 gives 8040 and still fits within 8192.
  std::vector<commandline> cases{
      {{"DIR"}, ""},
      {{"--", "DIR"}, ""},
      {{"--check", "DIR"}, ""},
      {{"--check", "--check", "--stats", "DIR"}, ""},
      {{"--json", "DIR"}, ""},
      {{"--gif", "DIR/a.gif", "--delay", "5", "-q", "DIR"}, ""},
      {{"--gif=DIR/b.gif", "--delay=65535", "--sheet=DIR/s.png", "--quiet", "DIR"}, ""},
      {{"--png=DIR/frames", "-q", "DIR"}, ""},
      {{"--compare", "DIR", "DIR"}, ""},
      {{"--compare=DIR", "DIR"}, ""},
      {{"--png=DIR/scaled", "--scale", "2", "--range", "1-4", "-q", "DIR"}, ""},
      {{"--gif", "DIR/e.gif", "--scale=8", "--range=44", "-q", "DIR"}, ""},
      {{"--sheet", "DIR/t.png", "--range", "41-44", "-q", "DIR"}, ""},
      {{"--sheet", "DIR/u.png", "--scale", "5", "-q", "DIR"}, ""},
      {{"--scale", "2", "DIR"}, "zoomqt-decode: --scale has no effect without --png, --gif, --sheet or --video" + see},
      {{"--check", "--range", "1-2", "DIR"},
       "zoomqt-decode: --range has no effect without --png, --gif, --sheet or --video" + see},
      {{"--gif", "DIR/c.gif", "--scale", "0", "DIR"}, "zoomqt-decode: --scale: '0'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale", "9", "DIR"}, "zoomqt-decode: --scale: '9'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale", "x", "DIR"}, "zoomqt-decode: --scale: 'x'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale", "0x2", "DIR"}, "zoomqt-decode: --scale: '0x2'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale", " 2", "DIR"}, "zoomqt-decode: --scale: ' 2'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale=+2", "DIR"}, "zoomqt-decode: --scale: '+2'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale", "2.0", "DIR"}, "zoomqt-decode: --scale: '2.0'" + notwhole + "1 to 8" + see},
      {{"--gif", "DIR/c.gif", "--scale", "", "DIR"}, "zoomqt-decode: --scale: ''" + notwhole + "1 to 8" + see},
      {{"--sheet", "DIR/c.png", "--scale", "6", "DIR"},
       "zoomqt-decode: --scale 6 makes the contact sheet 9648 pixels wide; at most 8192" + see},
      {{"--gif", "DIR/c.gif", "--range", "0-44", "DIR"},
       "zoomqt-decode: --range: '0-44' is not a range within 1-44 with A <= B (frame numbers 1..44)" + see},
      {{"--gif", "DIR/c.gif", "--range", "1-45", "DIR"},
       "zoomqt-decode: --range: '1-45' is not a range within 1-44 with A <= B (frame numbers 1..44)" + see},
      {{"--gif", "DIR/c.gif", "--range", "0", "DIR"},
       "zoomqt-decode: --range: '0' is not a range within 1-44 with A <= B (frame numbers 1..44)" + see},
      {{"--gif", "DIR/c.gif", "--range", "5-4", "DIR"},
       "zoomqt-decode: --range: '5-4' is not a range within 1-44 with A <= B (frame numbers 1..44)" + see},
      {{"--gif", "DIR/c.gif", "--range", "-3", "DIR"},
       "zoomqt-decode: --range: '-3' is not a range A-B of frame numbers 1..44" + see},
      {{"--gif", "DIR/c.gif", "--range", "1-2-3", "DIR"},
       "zoomqt-decode: --range: '1-2-3' is not a range A-B of frame numbers 1..44" + see},
      {{"--gif", "DIR/c.gif", "--range", "1 - 2", "DIR"},
       "zoomqt-decode: --range: '1 - 2' is not a range A-B of frame numbers 1..44" + see},
      {{"--gif", "DIR/c.gif", "--range", "+1-2", "DIR"},
       "zoomqt-decode: --range: '+1-2' is not a range A-B of frame numbers 1..44" + see},
      {{"--compare", "DIR", "--scale", "2", "DIR"}, "zoomqt-decode: --compare and --scale cannot go together" + see},
      {{"--video", "DIR/c.avi", "DIR"},
       "zoomqt-decode: --video: " +
           (videoavailable() ? "'" + dir.string() + "/c.avi' ends neither .mp4 nor .mkv" : std::string(NOVIDEO)) + see},
      {{"--frobnicate"}, "zoomqt-decode: unknown option --frobnicate" + see},
      {{"-x", "DIR"}, "zoomqt-decode: unknown option -x" + see},
      {{"DIR", "DIR"}, "zoomqt-decode: one DIR at most: 'DIR' is another" + see},
      {{"--png"}, "zoomqt-decode: --png: needs a value (--png DIR)" + see},
      {{"--png", "--stats", "DIR"},
       "zoomqt-decode: --png: DIR missing before the option --stats (write --png=--stats if that is the DIR meant)" +
           see},
      {{"--gif", "--sheet", "DIR/s.png", "DIR"},
       "zoomqt-decode: --gif: FILE missing before the option --sheet (write --gif=--sheet if that is the FILE "
       "meant)" + see},
      {{"--png", "DIR/a", "--png", "DIR/b", "DIR"}, "zoomqt-decode: --png: given twice; give it once (--png DIR)" + see},
      {{"--delay", "5", "DIR"}, "zoomqt-decode: --delay needs --gif" + see},
      {{"--fps", "5", "--gif", "DIR/g.gif", "DIR"}, "zoomqt-decode: --fps needs --video" + see},
      {{"--gif", "DIR/c.gif", "--delay", "0", "DIR"}, "zoomqt-decode: --delay: '0'" + notwhole + "1 to 65535" + see},
      {{"--gif", "DIR/c.gif", "--delay=x", "DIR"}, "zoomqt-decode: --delay: 'x'" + notwhole + "1 to 65535" + see},
      {{"--stats", "--json", "DIR"}, "zoomqt-decode: --stats and --json cannot go together" + see},
      {{"--json", "--check", "DIR"}, "zoomqt-decode: --check and --json cannot go together" + see},
      {{"--verify", "--json", "DIR"}, "zoomqt-decode: --verify and --json cannot go together" + see},
      {{"--compare", "DIR", "--gif", "DIR/d.gif", "DIR"}, "zoomqt-decode: --compare and --gif cannot go together" + see},
      {{"--compare", "DIR", "--verify", "DIR"}, "zoomqt-decode: --compare and --verify cannot go together" + see},
      {{"--gif", "-", "--stats", "DIR"}, "zoomqt-decode: --stats and --gif - would share standard output" + see},
      {{"--check", "--sheet=-", "DIR"}, "zoomqt-decode: --check and --sheet - would share standard output" + see},
      {{"--verify", "--gif=-", "DIR"}, "zoomqt-decode: --verify and --gif - would share standard output" + see},
      {{"--gif=-", "--sheet", "-", "DIR"}, "zoomqt-decode: --gif - and --sheet - would share standard output" + see},
      {{"--png", "-", "DIR"}, "zoomqt-decode: --png: names a directory, not standard output" + see},
      {{"--check=x", "DIR"}, "zoomqt-decode: --check takes no value" + see},
      {{"-qx", "DIR"}, "zoomqt-decode: -q takes no value" + see},
      {{""}, "zoomqt-decode: DIR: an empty name; . is the current directory" + see},
      {{"--png", "", "DIR"}, "zoomqt-decode: --png: an empty name; . is the current directory" + see},
      {{"--png=", "DIR"}, "zoomqt-decode: --png: an empty name; . is the current directory" + see},
      {{"--compare", "", "DIR"}, "zoomqt-decode: --compare: an empty name; . is the current directory" + see},
  };
  // Only a build with video can accept these lines or reach these refusals. In a build without it,
  // the .avi row above expects the message that there is no video, and not the one about the
  // file's ending.
  if (videoavailable()) {
    cases.push_back({{"--video", "DIR/v.mp4", "--range", "1-2", "--fps", "25", "-q", "DIR"}, ""});
    cases.push_back({{"--video=DIR/v.mkv", "--scale", "2", "--range", "3-4", "-q", "DIR"}, ""});
    cases.push_back({{"--video", "DIR/v.mp4", "--fps", "0", "DIR"},
                     "zoomqt-decode: --fps: '0'" + notwhole + "1 to 60" + see});
    cases.push_back({{"--video", "DIR/v.mp4", "--fps", "61", "DIR"},
                     "zoomqt-decode: --fps: '61'" + notwhole + "1 to 60" + see});
    // The command line names --video first, yet the message names --gif first: the order in the
    // message is the tool's own and not that of the arguments.
    cases.push_back({{"--video", "-", "--gif", "-", "DIR"},
                     "zoomqt-decode: --gif - and --video - would share standard output" + see});
    cases.push_back({{"--compare", "DIR", "--video", "DIR/d.mkv", "DIR"},
                     "zoomqt-decode: --compare and --video cannot go together" + see});
  }
  for (const commandline& c : cases) {
    std::vector<std::string> args;
    std::string shown;
    for (std::string a : c.args) {
      shown += " '" + a + "'";
      // Puts the real path in place of the first DIR in the argument, so --gif=DIR/b.gif works as
      // well as a plain DIR. An argument without the word, such as an option's name, stays as it
      // is.
      if (const auto at = a.find("DIR"); at != std::string::npos) a.replace(at, 3, dir.string());
      args.push_back(a);
    }
    const int status = decode(args);
    if (c.refusal.empty()) {
      EXPECT_EQ(status, EXITSOUND) << shown << ": " << erroroutput;
      EXPECT_EQ(erroroutput, "") << shown;
    } else {
      EXPECT_EQ(status, EXITUSAGE) << shown;
      std::string refusal = c.refusal;
      // Only DIR in quotes stands for the path the user typed. The bare word also belongs to the
      // messages themselves, as in (--png DIR), and must stay. The replacement keeps the quotes,
      // so each round leaves one placeholder fewer and the loop ends.
      for (auto at = refusal.find("'DIR'"); at != std::string::npos; at = refusal.find("'DIR'"))
        refusal.replace(at + 1, 3, dir.string());
      EXPECT_EQ(erroroutput, refusal) << shown;
      EXPECT_EQ(stdoutput, "") << shown;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "c.gif"));  // refused before anything is written
  EXPECT_FALSE(std::filesystem::exists(dir / "d.gif"));
  EXPECT_FALSE(std::filesystem::exists(dir / "c.avi"));
  EXPECT_FALSE(std::filesystem::exists(dir / "d.mkv"));
}

// One export to a video and what ffprobe must say of it. side is the width and the height in
// pixels after scaling. fps is 10 unless the case sets it, the same as the tool's own default, so
// cases without --fps test that default.
struct videocase {
  std::vector<std::string> args;
  const char* file;
  const char* codec;
  const char* pixelformat;
  int side, frames;
  int fps = 10;
};

// Read back by ffprobe: the codec, the size the scale gives, one frame per
// frame of the range at the frame rate asked for, and the last frame held
// a second.
TEST_F(DecodeCommand, VideosHoldTheFramesAsFfprobeReadsThem) {
  if (!videoavailable()) GTEST_SKIP() << "this build has no video";
  // Without video in the build the test is skipped, but a build that has it and no tools to read
  // it back fails, so the check cannot drop out unnoticed.
  ASSERT_TRUE(testkit::videotools()) << "ffprobe and ffmpeg (Debian's ffmpeg) read the videos back";
  // The file's ending picks the codec: .mp4 gives H.264 and .mkv gives FFV1. The case last.MKV
  // shows that capitals are accepted, and with a single frame it also covers the shortest possible
  // video.
  const videocase cases[] = {
      {{}, "all.mp4", "h264", "yuv420p", FRAMESIZE, FRAMECOUNT},
      {{"--scale", "2", "--range", "10-19", "--fps", "25"}, "part.mp4", "h264", "yuv420p", 2 * FRAMESIZE, 10, 25},
      {{"--scale=3"}, "all.mkv", "ffv1", "bgr0", 3 * FRAMESIZE, FRAMECOUNT},
      {{"--range", "44", "--fps", "30"}, "last.MKV", "ffv1", "bgr0", FRAMESIZE, 1, 30},
      {{"--range", "1-5", "--fps=1"}, "slow.mkv", "ffv1", "bgr0", FRAMESIZE, 5, 1},
  };
  for (const videocase& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = c.args;
    for (const std::string& a : {std::string("--video"), (dir / c.file).string(), dir.string()}) args.push_back(a);
    ASSERT_EQ(decode(args), EXITSOUND) << erroroutput;
    EXPECT_EQ(stdoutput, "");
    // rfind with position 0 can only match at the very start, so this asks whether the message
    // begins with these words. What follows the bracket is left open; the next line makes sure
    // that it is one line.
    EXPECT_EQ(erroroutput.rfind("zoomqt-decode: wrote " + (dir / c.file).string() + " (", 0), 0u) << erroroutput;
    EXPECT_EQ(lines(erroroutput), 1);
    const auto probed = testkit::probevideo(dir / c.file);
    // The text after << is evaluated only when the check fails, that is, when the key is there.
    // Otherwise at() would throw for the absent key.
    EXPECT_EQ(probed.count("problem"), 0u) << probed.at("problem");
    // A property that ffprobe did not report counts as an empty string. The check then fails with
    // a readable difference, and the remaining ones still run, where at() alone would throw and
    // end the test.
    EXPECT_EQ(probed.count("codec_name") ? probed.at("codec_name") : "", c.codec);
    EXPECT_EQ(probed.count("pix_fmt") ? probed.at("pix_fmt") : "", c.pixelformat);
    EXPECT_EQ(probed.count("width") ? probed.at("width") : "", std::to_string(c.side));
    EXPECT_EQ(probed.count("height") ? probed.at("height") : "", std::to_string(c.side));
    EXPECT_EQ(probed.count("nb_read_frames") ? probed.at("nb_read_frames") : "", std::to_string(c.frames));
    if (c.frames > 1) {  // one frame alone has no rate to read back
      EXPECT_EQ(probed.count("r_frame_rate") ? probed.at("r_frame_rate") : "", std::to_string(c.fps) + "/1");
    }
    const double duration = probed.count("duration") ? std::stod(probed.at("duration")) : 0;
    // The last frame starts (frames - 1) / fps seconds in and is then held for LASTFRAMEHOLD
    // hundredths. For all 44 frames at 10 a second that is 4.3 + 1 = 5.3 seconds, and for a single
    // frame just the hold. The tolerance leaves room for rounded time stamps.
    EXPECT_NEAR(duration, (c.frames - 1.0) / c.fps + LASTFRAMEHOLD / 100.0, 0.002);
  }
}

// FFV1 is lossless: FFmpeg's decoder gives back every pixel's colour by
// the system's palette exactly, frame by frame and scaled.
TEST_F(DecodeCommand, LosslessVideoGivesBackEveryColourExactly) {
  if (!videoavailable()) GTEST_SKIP() << "this build has no video";
  ASSERT_TRUE(testkit::videotools()) << "ffprobe and ffmpeg (Debian's ffmpeg) read the videos back";
  ASSERT_EQ(decode({"--video", (dir / "v.mkv").string(), "--scale", "2", "--range", "21-24", dir.string()}), EXITSOUND)
      << erroroutput;
  const bytes colours = testkit::videorgb(dir / "v.mkv");
  const int side = 2 * FRAMESIZE;
  // Four frames of 384 by 384 pixels with three bytes each make 1769472 bytes. The test must stop
  // here if the size is wrong, as the loops index up to the last of them.
  ASSERT_EQ(colours.size(), std::size_t{4} * side * side * 3);
  // The run is coded again here, since the fixture keeps its own inside SetUp. Coding the same
  // frames gives the same run, so these are the frames that the files in the scratch directory
  // hold.
  const decodedrun run = decoderun(sparserun().files());
  const palette8 palette = widenpalette(systempalette());
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const rgb8 expected = palette[framepixel(run.frames[frameindexof(21) + k], x / 2, y / 2)];
        // The frames lie one after another, each row by row, with three bytes per pixel. Frame k =
        // 1 thus begins at byte 384 * 384 * 3 = 442368.
        const std::size_t at = ((static_cast<std::size_t>(k) * side + y) * side + x) * 3;
        ASSERT_EQ((rgb8{colours[at], colours[at + 1], colours[at + 2]}), expected) << k << " " << x << "," << y;
      }
}

// Read back by giflib and composed, the GIF of a range is those frames,
// scaled, with the delays asked for.
TEST_F(DecodeCommand, GifOfARangeIsThoseFramesScaled) {
  ASSERT_EQ(decode({"--gif", (dir / "r.gif").string(), "--scale", "2", "--range", "5-9", "--delay", "4", dir.string()}),
            EXITSOUND)
      << erroroutput;
  const testkit::decodedgif gif = testkit::decodegif(testkit::readfile(dir / "r.gif"));
  ASSERT_TRUE(gif.read) << gif.problem;
  ASSERT_EQ(gif.frames.size(), 5u);
  const decodedrun run = decoderun(sparserun().files());
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // The last frame of the exported range gets the longer delay, not the run's last frame, and
    // --delay does not alter it.
    EXPECT_EQ(gif.frames[k].delay, k == 4 ? GIFLASTFRAMEDELAY : 4);
    EXPECT_TRUE(gif.frames[k].indices == scaledpicture(framepicture(run.frames[frameindexof(5) + k]), 2).pixels);
  }
}

// The scaled PNGs of a range: only those frames, named by their numbers,
// each pixel widened.
TEST_F(DecodeCommand, ScaledPngsOfARangeHoldTheFramesIndices) {
  const auto pngs = dir / "pngs";
  ASSERT_EQ(decode({"--png", pngs.string(), "--scale", "3", "--range", "42-44", dir.string()}), EXITSOUND)
      << erroroutput;
  // A default directory_iterator is the end mark, so this counts the entries: the three frames
  // asked for and nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pngs), {}), 3);
  const decodedrun run = decoderun(sparserun().files());
  EXPECT_EQ(erroroutput, "zoomqt-decode: wrote " + (pngs / "frame-42.png").string() + " .. " +
                             (pngs / "frame-44.png").string() + " (3 frames)\n");
  // Frame numbers start at 1 and indices at 0, so the frames 42 to 44 are the indices 41 to 43.
  for (int k = 41; k <= 43; ++k) {
    SCOPED_TRACE(k);
    const readpng png = pngfrom(testkit::readfile(pngs / ("frame-" + framenumbertext(framenumberof(k)) + ".png")));
    ASSERT_EQ(png.width, 3 * FRAMESIZE);
    ASSERT_EQ(png.height, 3 * FRAMESIZE);
    EXPECT_EQ(png.colourtype, PNG_COLOR_TYPE_PALETTE);
    for (int y = 0; y < 3 * FRAMESIZE; ++y)
      for (int x = 0; x < 3 * FRAMESIZE; ++x)
        ASSERT_EQ(png.at(x, y), framepixel(run.frames[k], x / 3, y / 3)) << x << "," << y;
  }
  // The sheet of a range labels each frame with its own number.
  ASSERT_EQ(decode({"--sheet", (dir / "s.png").string(), "--range", "42-44", dir.string()}), EXITSOUND);
  const readpng sheet = pngfrom(testkit::readfile(dir / "s.png"));
  // The same three frames, cut out of the run by hand. The second argument of contactsheet below
  // is the number of the first of them, without which the labels would start at 1.
  const std::vector<framepixels> shown(run.frames.begin() + 41, run.frames.end());
  const indexedpicture expected = contactsheet(shown, 42);
  EXPECT_EQ(sheet.width, expected.width);
  EXPECT_TRUE(sheet.pixels == expected.pixels);
  EXPECT_FALSE(expected == contactsheet(shown, 1)) << "the numbers are drawn";
}

TEST_F(DecodeCommand, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(decode({"--help"}), EXITSOUND);
  EXPECT_NE(stdoutput.find("--sheet FILE"), std::string::npos);
  EXPECT_NE(stdoutput.find("--compare DIR2"), std::string::npos);
  for (const char* part : {"Usage: zoomqt-decode [OPTIONS] [DIR]", "--scale N", "--range A-B", "numbered 1 to",
                           "--video FILE", "lossless FFV1", "--fps N", "(default: 10)", "--delay CS", "-q, --quiet",
                           "--verify", "(default: 1-44)", "(default: .)"})
    EXPECT_NE(stdoutput.find(part), std::string::npos) << part;
  EXPECT_NE(stdoutput.find("It does not show that they are the frames of a true run"), std::string::npos);
  // No line of the help may be longer than 80 characters, not counting its line end. The walk goes
  // from one line end to the next and relies on the text ending with one.
  for (std::size_t at = 0, end; at < stdoutput.size(); at = end + 1) {
    end = stdoutput.find('\n', at);
    EXPECT_LE(end - at, 80u) << stdoutput.substr(at, end - at);
  }
  // The help answers whatever else is on the line.
  EXPECT_EQ(decode({"--frobnicate", "--png", "--help"}), EXITSOUND);
  EXPECT_EQ(stdoutput.rfind("Usage: zoomqt-decode", 0), 0u);
  EXPECT_EQ(erroroutput, "");
  EXPECT_EQ(decode({"--version"}), EXITSOUND);
  EXPECT_EQ(stdoutput, std::string("zoomqt-decode ") + zoomqtversion() + "\n");
}

TEST_F(DecodeCommand, JsonAloneOnStandardOutput) {
  ASSERT_EQ(decode({"--json", dir.string()}), EXITSOUND);
  EXPECT_EQ(stdoutput.front(), '{');
  EXPECT_EQ(stdoutput.substr(stdoutput.size() - 2), "}\n");
}

TEST_F(DecodeCommand, ABrokenOrMissingFileIsOneLineAndStatus1) {
  // The size file holds two bytes for each frame after the key frame: 43 * 2 = 86. Cut to 80, it
  // is three entries short.
  std::filesystem::resize_file(dir / SIZEFILE, 80);
  EXPECT_EQ(decode({"--check", "--png", (dir / "png").string(), dir.string()}), EXITINVALID);
  EXPECT_EQ(erroroutput, "ZOOMQT.007: offset 80: expected 86 bytes, found the end of the file after 80\n");
  EXPECT_NE(stdoutput.find("ZOOMQT.006: 36864 bytes"), std::string::npos);  // what held before
  EXPECT_FALSE(std::filesystem::exists(dir / "png"));                        // nothing written
  // The damage adds up: the size file is still too short, but the message names the key frame
  // file. Below, the stream file comes before both. The files are thus checked in the order 005,
  // 006, 007, and only the first problem is reported.
  std::filesystem::remove(dir / KEYFRAMEFILE);
  EXPECT_EQ(decode({dir.string()}), EXITINVALID);
  EXPECT_EQ(lines(erroroutput), 1);
  EXPECT_EQ(erroroutput.rfind("ZOOMQT.006: offset 0: expected a readable file", 0), 0u) << erroroutput;
  std::filesystem::remove(dir / STREAMFILE);
  std::filesystem::create_directory(dir / STREAMFILE);  // not a file at all
  EXPECT_EQ(decode({dir.string()}), EXITINVALID);
  EXPECT_EQ(erroroutput, "ZOOMQT.005: offset 0: expected a regular file, found something else\n");
}

TEST_F(DecodeCommand, ExportsAreWrittenWholeUnderTheirNames) {
  const auto gif = dir / "zoom.gif", sheet = dir / "sheet.png", pngs = dir / "frames";
  writefile("zoom.gif", bytes(10, 0));  // an old file is replaced, not written into
  ASSERT_EQ(decode({"--png", pngs.string(), "--gif", gif.string(), "--sheet", sheet.string(), dir.string()}),
            EXITSOUND)
      << erroroutput;
  EXPECT_EQ(stdoutput, "");
  EXPECT_EQ(erroroutput, "zoomqt-decode: wrote " + (pngs / "frame-01.png").string() + " .. " +
                             (pngs / "frame-44.png").string() + " (44 frames)\nzoomqt-decode: wrote " + gif.string() +
                             " (44 frames)\nzoomqt-decode: wrote " + sheet.string() + " (44 frames)\n");
  for (const testkit::numberedframe& f : testkit::NUMBEREDFRAMES) EXPECT_TRUE(std::filesystem::exists(pngs / f.decodepng));
  // The count rules out extra files beside the 44 frames, which the check of the names alone would
  // not notice.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pngs), {}), FRAMECOUNT);
  EXPECT_GT(std::filesystem::file_size(gif), 10u);
  EXPECT_GT(std::filesystem::file_size(sheet), 0u);
  // Once the exports are done, no temporary file may be left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// The hijack of old: a link planted at the export's temporary name of old.
TEST_F(DecodeCommand, ExportsGoInPlaceToDevicesAndFifosAndIgnorePlantedLinks) {
  const auto gif = dir / "zoom.gif";
  ASSERT_EQ(decode({"--gif", gif.string(), dir.string()}), EXITSOUND) << erroroutput;
  const std::string whole = testkit::readtext(gif);
  writefile("victim", bytes{'k', 'e', 'p', 't'});
  std::filesystem::remove(gif);
  // The link has the temporary name made of the target, .part and the process number. decodemain
  // runs inside this process, so getpid gives the very number it would see. Writing through the
  // link would overwrite the word kept in the other file.
  std::filesystem::create_symlink(dir / "victim", gif.string() + ".part" + std::to_string(getpid()));
  ASSERT_EQ(decode({"--gif", gif.string(), dir.string()}), EXITSOUND) << erroroutput;
  EXPECT_EQ(testkit::readtext(dir / "victim"), "kept");
  EXPECT_EQ(testkit::readtext(gif), whole);

  // A device must be written to directly. Putting a finished file in its place by renaming would
  // turn it into a regular file, which the next line would notice.
  EXPECT_EQ(decode({"--gif", "/dev/null", dir.string()}), EXITSOUND) << erroroutput;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  const auto fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader has to run
  // on its own thread before decode is called. received belongs to that thread until the join, and
  // may be compared only after it.
  std::thread reader([&] { received = testkit::readtext(fifo); });
  EXPECT_EQ(decode({"--gif", fifo.string(), dir.string()}), EXITSOUND) << erroroutput;
  reader.join();
  EXPECT_EQ(received, whole);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

struct outputpathcase {
  std::vector<std::string> args;  // before the run's directory; DIR the scratch directory
  std::string says;               // after "zoomqt-decode: "
};

// Every output is checked before the files are read: a directory that is
// not there is never made on the way, and nothing is written.
TEST_F(DecodeCommand, AnOutputThatCannotBeWrittenIsRefusedBeforeTheWork) {
  writefile("plain", bytes{1});
  // With a slash at the end, DIR/no/pngs/ still has DIR/no as its parent. In the row with two
  // outputs the first could be written and the second not; the whole call must be refused before
  // the first one's directory is made.
  std::vector<outputpathcase> cases{
      {{"--gif", "DIR/no/such/a.gif"}, "--gif DIR/no/such/a.gif: no directory DIR/no/such (create it first: mkdir -p DIR/no/such)"},
      {{"--png", "DIR/no/pngs"}, "--png DIR/no/pngs: no directory DIR/no (create it first: mkdir -p DIR/no)"},
      {{"--png", "DIR/no/pngs/"}, "--png DIR/no/pngs/: no directory DIR/no (create it first: mkdir -p DIR/no)"},
      {{"--sheet", "DIR"}, "--sheet DIR: is a directory; name a file"},
      {{"--gif", "DIR/plain/a.gif"}, "--gif DIR/plain/a.gif: DIR/plain is not a directory"},
      {{"--png", "DIR/plain"}, "--png DIR/plain: is not a directory"},
      {{"--png", "DIR/pngs", "--sheet", "DIR/no/s.png"}, "--sheet DIR/no/s.png: no directory DIR/no (create it first: mkdir -p DIR/no)"},
  };
  if (videoavailable())
    cases.push_back({{"--video", "DIR/none/v.mp4"}, "--video DIR/none/v.mp4: no directory DIR/none (create it first: mkdir -p DIR/none)"});
  // Replaces every DIR, as these messages name the path several times. The search goes on behind
  // the inserted path, so a scratch path that itself contained the word could not keep the loop
  // going.
  const auto withdir = [this](std::string text) {
    for (auto at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.string().size()))
      text.replace(at, 3, dir.string());
    return text;
  };
  std::filesystem::remove(dir / STREAMFILE);  // the work would fail: the outputs are refused before it
  for (const outputpathcase& c : cases) {
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(withdir(a));
    args.push_back(dir.string());
    SCOPED_TRACE(args[1]);
    // The stream file is gone, so reading the run first would end in EXITINVALID. EXITOUTPUT shows
    // that the outputs were looked at before it.
    EXPECT_EQ(decode(args), EXITOUTPUT);
    EXPECT_EQ(erroroutput, "zoomqt-decode: " + withdir(c.says) + "\n");
    EXPECT_EQ(stdoutput, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pngs"));
  }
}

TEST_F(DecodeCommand, PngMakesItsDirectoryButNotItsParent) {
  EXPECT_EQ(decode({"--png", (dir / "made").string(), "--range", "2", "-q", dir.string()}), EXITSOUND) << erroroutput;
  EXPECT_TRUE(std::filesystem::exists(dir / "made" / "frame-02.png"));
  EXPECT_EQ(decode({"--png", (dir / "made").string(), "--range", "3", "-q", dir.string()}), EXITSOUND) << erroroutput;
  EXPECT_TRUE(std::filesystem::exists(dir / "made" / "frame-03.png"));  // a directory that is there is filled
}

TEST_F(DecodeCommand, StatsAndJsonHaveARowPerFrameAndTheZoomsFigures) {
  ASSERT_EQ(decode({"--stats", dir.string()}), EXITSOUND);
  // Two tables with a row per frame, and the lines around them: 2 + 44 + 2 + 1 + 3 + 44 + 1 = 97.
  // A line added to either report has to be added here as well.
  EXPECT_EQ(lines(stdoutput), 2 + FRAMECOUNT + 2 + 1 + 3 + FRAMECOUNT + 1);
  EXPECT_NE(stdoutput.find("compression ratio"), std::string::npos);
  EXPECT_NE(stdoutput.find("\n   01        36864"), std::string::npos) << "the key frame is frame 01";
  EXPECT_NE(stdoutput.find("The zoom's figures (the true zoom's, from a run of the model"), std::string::npos);
  EXPECT_NE(stdoutput.find("centre -0.5 + 0.25i in every frame"), std::string::npos);
  // Frame 44 of the made-up figures: width 5 / 2^11, cap 63, 43000 iterations, 43 given up, 86 skipped.
  EXPECT_NE(stdoutput.find("\n   44            0.00244140625     63        43000        43        86\n"),
            std::string::npos)
      << stdoutput;
  ASSERT_EQ(decode({"--json", dir.string()}), EXITSOUND);
  int rows = 0;
  // Moving on by one after each hit keeps the search from finding the same place again. The
  // closing quote and colon belong to the pattern, so a longer key that only starts with the word
  // is not counted.
  for (std::size_t at = 0; (at = stdoutput.find("\"frame\":", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 2 * FRAMECOUNT);
  EXPECT_NE(stdoutput.find("{\"frame\": 1, \"index\": 0, \"file\": \"ZOOMQT.006\""), std::string::npos);
  // Frame 2 is at offset 0 because the key frame has a file of its own, and the stream file begins
  // with the frame after it.
  EXPECT_NE(stdoutput.find("{\"frame\": 2, \"index\": 1, \"file\": \"ZOOMQT.005\", \"offset\": 0,"), std::string::npos);
  EXPECT_NE(stdoutput.find("\"compression_ratio\""), std::string::npos);
  EXPECT_NE(stdoutput.find("\"source\": \"the true zoom's, from a run of the model"), std::string::npos);
  EXPECT_NE(stdoutput.find("{\"frame\": 44, \"index\": 43, \"centre_real\": -0.5, \"centre_imaginary\": 0.25, "
                           "\"width\": 0.00244140625, \"itercap\": 63, \"max_escape\": 43, \"iterations\": 43000, "
                           "\"given_up\": 43, \"skipped\": 86}"),
            std::string::npos)
      << stdoutput;
}

// The check alone never runs the model: its figures are the files'.
TEST_F(DecodeCommand, TheCheckAndTheExportsAskNothingOfTheModel) {
  // Counts how often the tool asks for the zoom's figures. The source is called, if at all, while
  // decodemain runs, so holding the counter by reference is enough.
  int asked = 0;
  const zoomfiguresource counting = [&asked] {
    ++asked;
    return madeupzoom();
  };
  for (std::vector<std::string> args : {std::vector<std::string>{"--check"}, {"--gif", (dir / "a.gif").string(), "-q"}}) {
    args.insert(args.begin(), "zoomqt-decode");
    args.push_back(dir.string());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::FILE* out = std::tmpfile();
    // Output and errors share one file here, as the test looks only at the status and the count.
    EXPECT_EQ(decodemain(static_cast<int>(argv.size()), argv.data(), out, out, counting), EXITSOUND);
    std::fclose(out);
  }
  EXPECT_EQ(asked, 0);
}

// --verify holds the files against the recorded sums of a true run; the
// made-up run of the fixture is sound but not that run.
TEST_F(DecodeCommand, VerifyNamesTheFirstFileThatIsNotTheRecordedOne) {
  // A file that differs is a result and goes to standard output, with the status for invalid
  // files. A file that cannot be read, as at the end of this test, is reported on standard error
  // under the same status.
  EXPECT_EQ(decode({"--verify", dir.string()}), EXITINVALID);
  EXPECT_EQ(stdoutput.rfind((dir / STREAMFILE).string() + ": differs from the recorded file of a true run (SHA-256 ", 0),
            0u)
      << stdoutput;
  // The check ends at the first file that differs, with one line. That is why deleting the key
  // frame file next changes nothing in the answer.
  EXPECT_EQ(lines(stdoutput), 1);
  std::filesystem::remove(dir / KEYFRAMEFILE);
  EXPECT_EQ(decode({"--verify", dir.string()}), EXITINVALID);  // the stream file still differs first
  EXPECT_EQ(stdoutput.rfind((dir / STREAMFILE).string() + ": differs", 0), 0u) << stdoutput;
  std::filesystem::remove(dir / STREAMFILE);
  EXPECT_EQ(decode({"--verify", dir.string()}), EXITINVALID);
  EXPECT_EQ(erroroutput.rfind((dir / STREAMFILE).string() + ": offset 0: expected a readable file", 0), 0u)
      << erroroutput;
}

// A second run in its own directory beside the fixture's.
class CompareCommand : public DecodeCommand {
 protected:
  // Writes a run's files into a directory, which is made first if need be. Files already there are
  // written anew, so a second call repairs a run that a test has damaged.
  void writerun(const std::filesystem::path& to, const codedrun& run) {
    std::filesystem::create_directories(to);
    writefiles(run, to);
  }
  std::filesystem::path other() const { return dir / "other"; }
};

TEST_F(CompareCommand, TheSameRunTwiceIsTheSame) {
  writerun(other(), sparserun());
  EXPECT_EQ(decode({"--compare", other().string(), dir.string()}), EXITSOUND) << erroroutput;
  // The directory given to --compare is named first, and the one given on its own second.
  EXPECT_EQ(stdoutput, other().string() + " and " + dir.string() + ": all 44 frames the same\n");
  EXPECT_EQ(erroroutput, "");
}

TEST_F(CompareCommand, NamesTheFirstFrameAndPixelThatDiffer) {
  // Frame index 17 (frame 18) changed at (150, 20) and (10, 100), index 30
  // at (5, 5): the first in row order is (150, 20), though (10, 100) is
  // left of it.
  const auto changed = [](int frame, int x, int y) -> std::uint8_t {
    const std::uint8_t p = sparsepixel(frame, x, y);
    const bool moved = (frame == 17 && ((x == 150 && y == 20) || (x == 10 && y == 100))) ||
                       (frame == 30 && x == 5 && y == 5);
    // The cast wraps the sum at 256, so 200 + 77 gives 21. As 77 is not a multiple of 256, the new
    // value differs from the old one whatever that was.
    return static_cast<std::uint8_t>(moved ? p + 77 : p);
  };
  writerun(other(), codeframes(changed));
  EXPECT_EQ(decode({"--compare", other().string(), dir.string()}), EXITINVALID) << erroroutput;
  // The value from the run given to --compare stands before against, the fixture's after it. The
  // message counts the differing pixels of the first differing frame only, and the differing
  // frames of the whole run.
  EXPECT_EQ(stdoutput, other().string() + " and " + dir.string() +
                           ": frame 18 is the first that differs, at pixel (150, 20): " +
                           std::to_string(changed(17, 150, 20)) + " against " +
                           std::to_string(sparsepixel(17, 150, 20)) +
                           "; 2 of its 36864 pixels differ, and 2 of 44 frames\n");
  EXPECT_EQ(erroroutput, "");
}

TEST_F(CompareCommand, ABrokenRunIsNamedWithItsDirectory) {
  writerun(other(), sparserun());
  std::filesystem::resize_file(other() / SIZEFILE, 80);
  EXPECT_EQ(decode({"--compare", other().string(), dir.string()}), EXITINVALID);
  // Two runs are in play, so the message gives the whole path, where the check of a single run
  // names just the file.
  EXPECT_EQ(erroroutput, (other() / SIZEFILE).string() + ": offset 80: expected 86 bytes, found the end of the file after 80\n");
  EXPECT_EQ(stdoutput, "");
  writerun(other(), sparserun());
  std::filesystem::remove(dir / KEYFRAMEFILE);  // the second run, read after the first
  EXPECT_EQ(decode({"--compare", other().string(), dir.string()}), EXITINVALID);
  EXPECT_EQ(erroroutput.rfind((dir / KEYFRAMEFILE).string() + ": offset 0: expected a readable file", 0), 0u)
      << erroroutput;
  // The fixture's key frame file is still gone, but the message is about the directory that does
  // not exist: the run given to --compare is read first, and its stream file before its others.
  EXPECT_EQ(decode({"--compare", (dir / "none").string(), dir.string()}), EXITINVALID);
  EXPECT_EQ(erroroutput.rfind((dir / "none" / STREAMFILE).string() + ": offset 0: expected a readable file", 0), 0u)
      << erroroutput;
}

}  // namespace
}  // namespace zoomqt
