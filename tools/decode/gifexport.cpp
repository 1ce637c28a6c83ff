// giflib writing into memory.
#include "gifexport.h"

#include <gif_lib.h>

#include <memory>
#include <string>

#include "coding/atomicwrite.h"

namespace zoomqt {

namespace {

// giflib hands its output to this function piece by piece. UserData is the first argument given to
// EGifOpen, so it must be the address of a byte vector that outlives the encoder. Returning the
// full length tells giflib that the whole piece was taken.
int appendbytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void check(int result, GifFileType* gif, const char* step) {
  if (result != GIF_OK) throw exporterror(std::string("giflib could not ") + step + ": " + GifErrorString(gif->Error));
}

// Closes the encoder when an exception leaves encodegif early. The close error is dropped, since
// the exception under way already carries the reason.
struct gifcloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

}  // namespace

std::vector<std::uint8_t> encodegif(const std::vector<framepixels>& frames, const palette8& palette, int delay,
                                    int lastdelay) {
  std::vector<std::uint8_t> out;
  int error = 0;
  std::unique_ptr<GifFileType, gifcloser> gif(EGifOpen(&out, appendbytes, &error));
  if (!gif) throw exporterror(std::string("giflib could not start: ") + GifErrorString(error));
  // The version goes into the file's header, which the screen description writes, so it has to be
  // set first. Extension blocks such as the loop and the delays belong to GIF89a.
  EGifSetGifVersion(gif.get(), true);

  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // The result is kept and checked only after the map is freed. A check that threw here would leak
  // the map.
  const int described = EGifPutScreenDesc(gif.get(), FRAMESIZE, FRAMESIZE, 8, 0, map);
  GifFreeMapObject(map);
  check(described, gif.get(), "describe the screen");

  // The NETSCAPE2.0 application block with a loop count of 0: for ever.
  const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The 1 names the loop-count sub-block; the two zeros are the count, low byte first.
  const GifByteType loop[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE), gif.get(), "start the loop block");
  check(EGifPutExtensionBlock(gif.get(), sizeof netscape, netscape), gif.get(), "write the loop block");
  check(EGifPutExtensionBlock(gif.get(), sizeof loop, loop), gif.get(), "write the loop count");
  check(EGifPutExtensionTrailer(gif.get()), gif.get(), "end the loop block");

  for (std::size_t k = 0; k < frames.size(); ++k) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // With 44 frames, k = 43 gets lastdelay and the others get delay; a lone frame gets lastdelay.
    control.DelayTime = k + 1 == frames.size() ? lastdelay : delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), gif.get(),
          "write a frame delay");
    // The null map gives the frame no colour table of its own, so its indices refer to the global
    // one.
    check(EGifPutImageDesc(gif.get(), 0, 0, FRAMESIZE, FRAMESIZE, false, nullptr), gif.get(), "describe a frame");
    for (int y = 0; y < FRAMESIZE; ++y)
      check(EGifPutLine(gif.get(), const_cast<GifPixelType*>(frames[k].data() + y * FRAMESIZE), FRAMESIZE),
            gif.get(), "write a frame");
  }
  // Closing writes the file's last byte, so its result matters and out is complete only
  // afterwards. Ownership is released first so that gifcloser can't close the encoder a second
  // time when this throws.
  GifFileType* closing = gif.release();
  if (EGifCloseFile(closing, &error) != GIF_OK)
    throw exporterror(std::string("giflib could not finish: ") + GifErrorString(error));
  return out;
}

}  // namespace zoomqt
