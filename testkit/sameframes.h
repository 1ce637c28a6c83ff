// A run decoded back against the run as coded: every frame, pixel for
// pixel, and no problem on the way.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "decoding/decoder.h"
#include "testkit/codedrun.h"

namespace zoomqt::testkit {

inline void expectsameframes(const codedrun& run, const decodedrun& decoded) {
  ASSERT_FALSE(decoded.problem) << describe(*decoded.problem);
  ASSERT_EQ(run.frames.size(), static_cast<std::size_t>(FRAMECOUNT));
  ASSERT_EQ(decoded.frames.size(), run.frames.size());
  for (int k = 0; k < FRAMECOUNT; ++k) {
    int differing = 0;
    for (std::size_t i = 0; i < run.frames[k].size(); ++i) differing += run.frames[k][i] != decoded.frames[k][i];
    EXPECT_EQ(differing, 0) << "frame " << k;
  }
}

}  // namespace zoomqt::testkit
