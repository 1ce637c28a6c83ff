// The numbers are drawn with outtextxy on a screen of their own and copied
// from there, so the sheet shows the font exactly as the screen does.
#include "contactsheet.h"

#include "display/graphics.h"

namespace zoomqt {

indexedpicture contactsheet(const std::vector<framepixels>& frames, int firstnumber) {
  const int count = static_cast<int>(frames.size());
  indexedpicture sheet;
  sheet.width = contactsheetwidth();
  sheet.height = contactsheetheight(count);
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);

  graphics lettering;
  openscreen(lettering);
  setcolor(lettering, SHEETLABELCOLOUR);
  for (int k = 0; k < count; ++k) {
    const int x0 = sheetcellx(k), y0 = sheetcelly(k);
    const std::string label = framenumbertext(firstnumber + k);
    const int labelwidth = 8 * static_cast<int>(label.size());
    for (std::int16_t y = 0; y < 8; ++y)
      for (std::int16_t x = 0; x < labelwidth; ++x) putpixel(lettering, x, y, 0);
    outtextxy(lettering, 0, 0, label.c_str());
    for (std::int16_t y = 0; y < 8; ++y)
      for (std::int16_t x = 0; x < labelwidth; ++x)
        sheet.pixels[static_cast<std::size_t>(y0 + y) * sheet.width + x0 + x] = getpixel(lettering, x, y);
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x)
        sheet.pixels[static_cast<std::size_t>(y0 + SHEETLABELBAND + y) * sheet.width + x0 + x] =
            framepixel(frames[k], x, y);
  }
  return sheet;
}

}  // namespace zoomqt
