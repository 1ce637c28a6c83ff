// The replay's one decision that waits for more iteration: an orbit still
// open at a pixel's turn is undecided exactly while escapecount would go on
// iterating it (a count n below cap - 1), at the caps the run's 16-bit state
// can hold, and never for an orbit that escaped or is captive.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "render/fastrender.h"
#include "render/orbit.h"

namespace zoomqt {
namespace {

constexpr std::int32_t CAPMAX = std::numeric_limits<std::int16_t>::max();
// One past it, as a raise forms n + 40 in 16 bits.
constexpr std::int32_t CAPWRAPPED = std::numeric_limits<std::int16_t>::min();
// The largest count a result holds, below its state bits.
constexpr std::int32_t COUNTMAX = 0x3FFFFFFF;

struct decision {
  orbitstate state;
  std::int32_t n, cap;
  bool undecided;
  const char* what;
};

constexpr decision DECISIONS[] = {
    {orbitstate::open, 39, 41, true, "cap - 2: escapecount iterates once more"},
    {orbitstate::open, 40, 41, false, "cap - 1: given up"},
    {orbitstate::open, 41, 41, false, "cap: given up"},
    {orbitstate::open, 0, 20, true, "not yet iterated, at the run's first cap"},
    {orbitstate::open, 18, 20, true, "cap - 2 at the first cap"},
    {orbitstate::open, 19, 20, false, "cap - 1 at the first cap"},
    {orbitstate::open, CAPMAX - 2, CAPMAX, true, "cap - 2 at the largest cap"},
    {orbitstate::open, CAPMAX - 1, CAPMAX, false, "cap - 1 at the largest cap"},
    {orbitstate::open, CAPMAX, CAPMAX, false, "cap at the largest cap"},
    {orbitstate::open, COUNTMAX, CAPMAX, false, "the largest count at the largest cap"},
    {orbitstate::open, 0, CAPWRAPPED, false, "one past the largest cap: escapecount gives up at once"},
    {orbitstate::open, CAPMAX - 2, CAPWRAPPED, false, "one past the largest cap, count high"},
    {orbitstate::escaped, 39, 41, false, "escaped below the cap"},
    {orbitstate::escaped, 50, 41, false, "escaped above the cap"},
    {orbitstate::captive, 39, 41, false, "captive"},
    {orbitstate::captive, 0, CAPMAX, false, "captive at the largest cap"},
};

TEST(ReplayDecision, AnOpenOrbitIsUndecidedExactlyBelowCapMinusOne) {
  for (const decision& d : DECISIONS)
    EXPECT_EQ(undecided(packresult(d.state, d.n), d.cap), d.undecided)
        << d.what << ": n " << d.n << ", cap " << d.cap;
}

}  // namespace
}  // namespace zoomqt
