// giflib writing into memory.
#include "export/gifexport.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "files/outputerror.h"

namespace zoomqt {

namespace {

// Turns a run of frames into GIF bytes held in a vector. giflib hands its output to appendbytes,
// which finds the vector through UserData, so bytes arrive in the order encodegif makes its calls:
// screen, loop block, then a delay, a descriptor and pixel rows for each frame. changedsince
// limits each later frame to what differs from the one before, and check turns a failed giflib
// step into an outputerror. Closing the handle writes the end of the file, so the vector is
// complete only after that.
int appendbytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Reads the reason from the handle itself, so the handle must still be open. Opening and closing
// report through a separate error variable instead.
void check(int result, GifFileType* gif, const char* step) {
  if (result != GIF_OK) throw outputerror(std::string("giflib could not ") + step + ": " + GifErrorString(gif->Error));
}

struct gifcloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

struct mapfreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// giflib copies the colours, so the local array may go out of scope when this returns.
std::unique_ptr<ColorMapObject, mapfreer> colourmap(const palette8& palette) {
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  std::unique_ptr<ColorMapObject, mapfreer> map(GifMakeMapObject(256, colours));
  if (!map) throw outputerror("giflib could not make a colour table");
  return map;
}

}  // namespace

// Both pictures must have the same size, since the rows of both are stepped by the width of now;
// encodegif checks each frame's size before it gets here.
changedrectangle changedsince(const colouredpicture& before, const colouredpicture& now) {
  const indexedpicture& a = before.picture;
  const indexedpicture& b = now.picture;
  // With another palette an unchanged index can show another colour, so comparing indices would
  // miss it.
  if (before.palette != now.palette) return {0, 0, b.width, b.height};
  int left = b.width, right = -1, top = b.height, bottom = -1;
  for (int y = 0; y < b.height; ++y) {
    const auto* ra = a.pixels.data() + static_cast<std::size_t>(y) * b.width;
    const auto* rb = b.pixels.data() + static_cast<std::size_t>(y) * b.width;
    const auto first = std::mismatch(ra, ra + b.width, rb);
    // An equal row must be skipped here: the backward search for the last difference has no bound
    // of its own and relies on the row having one.
    if (first.first == ra + b.width) continue;
    int last = b.width - 1;
    while (ra[last] == rb[last]) --last;
    left = std::min(left, static_cast<int>(first.first - ra));
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {0, 0, 1, 1};
  // Changes at (3, 2) and (7, 5) alone give left 3, top 2, right 7, bottom 5, and so {3, 2, 5, 4}.
  return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>& frames, int scale, int delay,
                                    int lastdelay) {
  if (frames.empty()) throw outputerror("a GIF needs at least one frame");
  // Frames are scaled a row at a time, so a large GIF needs no more memory
  // than its frames and its file.
  const int width = frames[0].picture.width, height = frames[0].picture.height;
  // GIF stores sizes in 16 bits: a width of 320 passes at scale 204 (65280) and is refused at 205
  // (65600).
  if (width * scale > 65535 || height * scale > 65535) throw outputerror("a GIF is at most 65535 pixels wide and high");
  std::vector<std::uint8_t> out;
  int error = 0;
  // Declared after out, so that on a throw the handle closes first, while the vector it still
  // writes to is alive.
  std::unique_ptr<GifFileType, gifcloser> gif(EGifOpen(&out, appendbytes, &error));
  if (!gif) throw outputerror(std::string("giflib could not start: ") + GifErrorString(error));
  // Extension blocks need GIF89a, and the version goes out with the screen description, so it is
  // set before that.
  EGifSetGifVersion(gif.get(), true);

  const palette8& globalcolours = frames[0].palette;
  check(EGifPutScreenDesc(gif.get(), width * scale, height * scale, 8, 0, colourmap(globalcolours).get()), gif.get(),
        "describe the screen");

  // The NETSCAPE2.0 application block with a loop count of 0: for ever.
  const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  const GifByteType loop[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE), gif.get(), "start the loop block");
  check(EGifPutExtensionBlock(gif.get(), sizeof netscape, netscape), gif.get(), "write the loop block");
  check(EGifPutExtensionBlock(gif.get(), sizeof loop, loop), gif.get(), "write the loop count");
  check(EGifPutExtensionTrailer(gif.get()), gif.get(), "end the loop block");

  for (std::size_t k = 0; k < frames.size(); ++k) {
    const colouredpicture& frame = frames[k];
    if (frame.picture.width != width || frame.picture.height != height)
      throw outputerror("the frames of a GIF must all have one size");
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = k + 1 == frames.size() ? lastdelay : delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows, so it goes before the
    // descriptor.
    check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), gif.get(),
          "write a frame delay");
    const changedrectangle r = k == 0 ? changedrectangle{0, 0, width, height} : changedsince(frames[k - 1], frame);
    std::unique_ptr<ColorMapObject, mapfreer> local;
    // Compared with the first frame's colours, not the previous frame's; left null, the image uses
    // the global table.
    if (frame.palette != globalcolours) local = colourmap(frame.palette);
    // The rectangle is in unscaled pixels: {3, 2, 5, 4} at scale 3 becomes 15 by 12 at (9, 6).
    check(EGifPutImageDesc(gif.get(), r.left * scale, r.top * scale, r.width * scale, r.height * scale, false,
                           local.get()),
          gif.get(), "describe a frame");
    std::vector<GifPixelType> row(static_cast<std::size_t>(r.width) * scale);
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = 0; x < r.width; ++x)
        std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * scale, scale, frame.picture.at(r.left + x, y));
      // giflib expects exactly as many pixels as the descriptor announced, so each row goes out
      // scale times.
      for (int copy = 0; copy < scale; ++copy)
        check(EGifPutLine(gif.get(), row.data(), static_cast<int>(row.size())), gif.get(), "write a frame");
    }
  }
  // Released first so that the deleter does not close it a second time; closing by hand lets a
  // failure be reported.
  GifFileType* closing = gif.release();
  if (EGifCloseFile(closing, &error) != GIF_OK)
    throw outputerror(std::string("giflib could not finish: ") + GifErrorString(error));
  return out;
}

}  // namespace zoomqt
