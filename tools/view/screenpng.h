// A screen as a PNG: 1024 x 768 (times a scale, nearest neighbour), 8-bit
// palette, the pixel values exactly as the framebuffer holds them and the
// 256 entries widened to 8 bits by expandcomponent.
#pragma once

#include <string>

#include "export/picture.h"
#include "screenfile/screenreader.h"

namespace zoomqt {

// The screen's indices with its palette widened to 8-bit components.
colouredpicture screenpicture(const screensnapshot& screen);

// Writes the whole file at path (files/atomicwrite.h): a regular file is
// replaced atomically, a device or FIFO written in place, "-" is standard
// output.
bool writescreenpng(const screensnapshot& screen, const std::string& path, std::string* why, int scale = 1);

// Writes under the first free name prefix-NNN.png in directory dir, never
// replacing a file that exists; answers the name in *written.
bool writenewscreenpng(const screensnapshot& screen, const std::string& dir, const std::string& prefix,
                       std::string* written, std::string* why);

}  // namespace zoomqt
