/*
 * Pins the horizontal pane layout at one point: paneoriginx(2) must equal 700.
 */
#include <gtest/gtest.h>

#include "display/pane.h"

namespace zoomqt {
namespace {

TEST(Placeholder, Builds) { EXPECT_EQ(paneoriginx(2), 700); }

}  // namespace
}  // namespace zoomqt
