// Pane points written and read at plain int coordinates and values, so that
// tests can loop and compute without a cast at every call; and a fixture
// holding a screen set up as the run sets it up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "app/setupscreen.h"
#include "display/pane.h"

namespace zoomqt::testkit {

inline void putpoint(graphics& g, int x, int y, int value, std::uint8_t pane) {
  putpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint8_t>(value), pane);
}

inline std::uint8_t pointat(const graphics& g, int x, int y, std::uint8_t pane) {
  return getpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), pane);
}

class panefixture : public ::testing::Test {
 protected:
  void SetUp() override { setupscreen(g); }
  void put(int x, int y, int value, std::uint8_t pane) { putpoint(g, x, y, value, pane); }
  std::uint8_t at(int x, int y, std::uint8_t pane) const { return pointat(g, x, y, pane); }
  graphics g;
};

}  // namespace zoomqt::testkit
