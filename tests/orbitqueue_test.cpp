// The kernels' shared queue: a list hands out its entries, a mask every
// pixel it does not mark, each exactly once however the cursors interleave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/orbit.h"

namespace zoomqt {
namespace {

// Takes from three cursors in turn until all are used up; counts how often
// each pixel came out.
std::vector<int> drain(orbitqueue& queue, std::size_t pixels) {
  std::vector<int> times(pixels, 0);
  orbitcursor cursors[3] = {{&queue}, {&queue}, {&queue}};
  bool any = true;
  while (any) {
    any = false;
    for (orbitcursor& c : cursors) {
      const std::int32_t i = c.take();
      if (i < 0) continue;
      any = true;
      EXPECT_LT(static_cast<std::size_t>(i), pixels);
      if (static_cast<std::size_t>(i) < pixels) ++times[static_cast<std::size_t>(i)];
    }
  }
  for (orbitcursor& c : cursors) EXPECT_EQ(c.take(), -1);
  return times;
}

TEST(OrbitQueue, AMaskHandsOutEveryPixelItDoesNotMarkOnce) {
  // Marked runs shorter and longer than a claim, at the start and the end.
  constexpr std::size_t PIXELS = 203;
  std::vector<std::uint8_t> skip(PIXELS, 0);
  for (std::size_t i = 0; i < PIXELS; ++i) skip[i] = i < 3 || (i >= 20 && i < 45) || i % 7 == 0 || i >= 190;
  orbitqueue queue{nullptr, PIXELS, skip.data()};
  const std::vector<int> times = drain(queue, PIXELS);
  for (std::size_t i = 0; i < PIXELS; ++i) EXPECT_EQ(times[i], skip[i] ? 0 : 1) << "pixel " << i;
}

TEST(OrbitQueue, WithoutAMaskEveryPixelAndWithAListItsEntries) {
  constexpr std::size_t PIXELS = 37;
  orbitqueue all{nullptr, PIXELS, nullptr};
  for (int t : drain(all, PIXELS)) EXPECT_EQ(t, 1);

  const std::vector<std::int32_t> list = {36, 0, 5, 17, 4, 30, 31, 32, 33, 34, 35, 2};
  std::vector<std::uint8_t> ignored(PIXELS, 1);  // a list is taken whole, whatever the mask
  orbitqueue listed{list.data(), list.size(), ignored.data()};
  const std::vector<int> times = drain(listed, PIXELS);
  for (std::size_t i = 0; i < PIXELS; ++i) {
    const bool inlist = std::find(list.begin(), list.end(), static_cast<std::int32_t>(i)) != list.end();
    EXPECT_EQ(times[i], inlist ? 1 : 0) << "pixel " << i;
  }
}

TEST(OrbitQueue, AnAllMarkedMaskHandsOutNothing) {
  std::vector<std::uint8_t> skip(50, 1);
  orbitqueue queue{nullptr, skip.size(), skip.data()};
  for (int t : drain(queue, skip.size())) EXPECT_EQ(t, 0);
}

}  // namespace
}  // namespace zoomqt
