// One 32 x 32 block coded on its own, for the coder's and the reader's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "display/graphics.h"

namespace zoomqt::testkit {

// Sets up a fresh screen, lets draw put residuals into the residual pane,
// and answers the bytes of the block at its top-left corner, flushed.
std::vector<std::uint8_t> codeblockalone(const std::function<void(graphics&)>& draw);

}  // namespace zoomqt::testkit
