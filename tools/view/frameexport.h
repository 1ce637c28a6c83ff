// The frame-end screens of a screen file as files: PNGs DIR/screen-01.png
// to DIR/screen-44.png, each by the rules of --png (1024 x 768 times the
// scale, 8-bit palette, the framebuffer's indices and palette as they stood
// at that frame's end), or one GIF or video of them. The screens are
// numbered from 1 as the PNGs' names count them; a range picks some.
#pragma once

#include <string>

#include "export/exportoptions.h"
#include "screenfile/screenreader.h"

namespace zoomqt {

// The frame-end screens as the viewer's exports number them; scaled 4 times
// a screen is 4096 x 3072.
inline const framenumbering SCREENNUMBERS{1, FRAMECOUNT, "frame-end screens 1..44, numbered as --frames names them", 4};

// The name of frame k's file (k from 0): "screen-01.png" for frame 0.
std::string framepngname(int k);

// Writes every frame-end screen in the settings' range the reader has,
// creating dir if it is not there. Answers false with *why when fewer than
// the range asks for are there or a file cannot be written; those written
// stay.
bool writeframepngs(const screenreader& reader, const std::string& dir, const exportsettings& settings,
                    std::string* why);

// Writes the frame-end screens in the settings' range as one GIF at path
// (when gif is not empty) and as the settings' video (when it names one).
// Nothing is written unless the reader has every screen in the range.
bool writeframeanimations(const screenreader& reader, const std::string& gif, const exportsettings& settings,
                          std::string* why);

}  // namespace zoomqt
