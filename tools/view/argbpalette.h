// The screen's colours for a 32-bit window surface.
#pragma once

#include <cstdint>

#include "screenfile/screenreader.h"

namespace zoomqt {

// The 6-bit palette as 0xAARRGGBB, each component widened by expandcomponent.
void argbpalette(const screensnapshot& screen, std::uint32_t (&out)[256]);

}  // namespace zoomqt
