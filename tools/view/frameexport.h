// The frame-end screens of a screen file as files: PNGs DIR/screen-01.png
// to DIR/screen-44.png, each by the rules of --png (1024 x 768 times the
// scale, 8-bit palette, the framebuffer's indices and palette as they stood
// at that frame's end), or one GIF or video of them. The screens are
// numbered from 1 as the PNGs' names count them, as every tool numbers its
// frames (common/framenumbers.h); a range picks some.
#pragma once

#include <string>

#include "export/exportoptions.h"
#include "screenfile/screenreader.h"

namespace zoomqt {

// The name of frame k's file (k from 0): "screen-01.png" for frame 0.
std::string framepngname(int k);

// The path of frame k's file in dir: "out/screen-01.png".
std::string framepngpath(const std::string& dir, int k);

// Writes every frame-end screen in the settings' range the reader has,
// creating dir if it is not there. Answers false with *why when fewer than
// the range asks for are there or a file cannot be written; those written
// stay.
bool writeframepngs(const screenreader& reader, const std::string& dir, const exportsettings& settings,
                    std::string* why);

// Writes the frame-end screens in the settings' range as one GIF at path
// (when gif is not empty) and as the settings' video (when it names one),
// by the shared export rules: the GIF's delay, the video's frames a second,
// the last screen held, the scale. Nothing is written unless the reader has
// every screen in the range.
bool writeframeanimations(const screenreader& reader, const std::string& gif, const exportsettings& settings,
                          std::string* why);

}  // namespace zoomqt
