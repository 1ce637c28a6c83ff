// GIF files read back with giflib's decoder and composed frame by frame as
// a viewer shows them (each frame's rectangle drawn over the picture
// before), for checking exports.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zoomqt::testkit {

// Decodes a GIF held in memory into plain values that outlive giflib's handle. decodegif lets
// giflib load the whole file, then walks its images in order, painting each rectangle onto one
// shared canvas and keeping a copy of that canvas per frame; coloursof copies the colour tables.
// On failure read stays false and problem holds the reason, though frames composed before a bad
// rectangle remain in the result.
struct gifcolour {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const gifcolour&) const = default;
};

struct composedgifframe {
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle the frame stores
  // Stays -1, as disposal does, when the frame has no graphics control block, which tells that
  // apart from a stored delay of 0.
  int delay = -1;                                // hundredths of a second
  int disposal = -1;
  bool localcolours = false;
  std::vector<std::uint8_t> indices;     // the whole picture after this frame, row by row
  std::vector<gifcolour> colours;        // the colours of what this frame stores
};

struct decodedgif {
  bool read = false;
  std::string problem;
  int width = 0, height = 0;
  bool loops = false;
  std::vector<gifcolour> globalcolours;
  std::vector<composedgifframe> frames;
};

inline std::vector<gifcolour> coloursof(const ColorMapObject* map) {
  std::vector<gifcolour> out;
  if (map == nullptr) return out;
  for (int i = 0; i < map->ColorCount; ++i) out.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return out;
}

inline decodedgif decodegif(const std::vector<std::uint8_t>& file) {
  struct source {
    const std::vector<std::uint8_t>* data;
    std::size_t at = 0;
  } src{&file};
  decodedgif out;
  int error = 0;
  GifFileType* gif = DGifOpen(&src, [](GifFileType* g, GifByteType* data, int n) {
    auto* s = static_cast<source*>(g->UserData);
    // Clamped to the bytes left: with 10 left and 255 asked for, it hands over 10, and giflib
    // takes the short count as a failed read.
    const int got = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), s->data->size() - s->at));
    std::copy_n(s->data->data() + s->at, got, data);
    s->at += static_cast<std::size_t>(got);
    return got;
  }, &error);
  if (gif == nullptr) {
    out.problem = GifErrorString(error);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    out.problem = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.globalcolours = coloursof(gif->SColorMap);
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
      const ExtensionBlock& b = image.ExtensionBlocks[i];
      // The length is tested first, so the 11 bytes compared are there; once a block has matched,
      // the flag stays set.
      out.loops |= b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                   std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0";
    }
    composedgifframe f;
    f.left = image.ImageDesc.Left;
    f.top = image.ImageDesc.Top;
    f.width = image.ImageDesc.Width;
    f.height = image.ImageDesc.Height;
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, k, &control) == GIF_OK) {
      f.delay = control.DelayTime;
      f.disposal = control.DisposalMode;
    }
    f.localcolours = image.ImageDesc.ColorMap != nullptr;
    f.colours = f.localcolours ? coloursof(image.ImageDesc.ColorMap) : out.globalcolours;
    // Checked before the copy, which would otherwise run past a row or the canvas: left 60 and
    // width 50 do not fit a screen 100 wide.
    if (f.left + f.width > out.width || f.top + f.height > out.height) {
      out.problem = "frame " + std::to_string(k) + " lies outside the screen";
      DGifCloseFile(gif, &error);
      return out;
    }
    // Rows are packed to the frame's width in the raster but to the screen's in the canvas: with
    // left 10, top 2 and a screen 100 wide, row 3 lands at (2 + 3) * 100 + 10 = 510.
    for (int y = 0; y < f.height; ++y)
      std::copy_n(image.RasterBits + static_cast<std::size_t>(y) * f.width, f.width,
                  canvas.begin() + static_cast<std::ptrdiff_t>(f.top + y) * out.width + f.left);
    f.indices = canvas;
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  out.read = true;
  return out;
}

}  // namespace zoomqt::testkit
