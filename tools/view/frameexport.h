// The 44 frame-end screens of a screen file as PNGs: DIR/screen-01.png to
// DIR/screen-44.png, each by the rules of --png (1024 x 768, 8-bit palette,
// the framebuffer's indices and palette as they stood at that frame's end).
#pragma once

#include <string>

#include "display/screenreader.h"

namespace zoomqt {

// The name of frame k's file (k from 0): "screen-01.png" for frame 0.
std::string framepngname(int k);

// Writes every frame-end screen the reader has, creating dir if it is not
// there. Answers false with *why when fewer than all 44 are there or a
// file cannot be written; those written stay.
bool writeframepngs(const screenreader& reader, const std::string& dir, std::string* why);

}  // namespace zoomqt
