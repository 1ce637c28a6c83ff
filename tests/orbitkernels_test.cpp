// The AVX2 orbit kernel against the portable kernel, orbit by orbit, over
// frames of the zoom (on x86 with AVX2 and FMA).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/zoomsequence.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/orbit.h"
#include "render/orbittesthooks.h"

namespace zoomqt {
namespace {

#if defined(__x86_64__)
// The AVX2 kernel's loop (lanes refilled and shadowed, one test a step, the
// closer look at flagged, near-escape and bound steps) against the portable
// kernel, orbit by orbit, over frames of the zoom: a first round to a low
// bound, so that many lanes meet it, and a resumed round to a high one. An
// escape must be the same escape; an orbit open at the bound the same z.
// Only where a cycle is met may they differ, captive in one and open in the
// other, as the cycle test depends on the lanes; neither then escapes.
TEST(OrbitKernels, TheAvx2KernelGivesThePortableKernelsResults) {
  if (!(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) GTEST_SKIP() << "no AVX2 and FMA";
  struct run {
    std::vector<orbitresult> results = std::vector<orbitresult>(FRAMEPIXELS);
    std::vector<double> openzr = std::vector<double>(FRAMEPIXELS), openzi = std::vector<double>(FRAMEPIXELS);
  };
  std::int64_t escapes = 0, open = 0;
  for (const int k : {0, 6, 13, 21, 30, FRAMECOUNT - 1}) {
    const double r = STARTRADIUS / static_cast<double>(std::int64_t{1} << k);
    std::vector<double> res(FRAMESIZE), ims(FRAMESIZE);
    frameaxes(CENTREREAL, CENTREIMAGINARY, r, res.data(), ims.data());
    // Every third pixel each way, and a list whose length is no multiple
    // of the lanes, so that lanes run idle at the end.
    std::vector<std::int32_t> list;
    for (int x = k % 3; x < FRAMESIZE; x += 3)
      for (int y = 0; y < FRAMESIZE; y += 3) list.push_back(pixelindex(x, y));
    list.pop_back();
    run portable, avx2;
    for (const auto& [bound, resume] : {std::pair{37, false}, std::pair{2900, true}}) {
      for (auto [kernel, out] : {std::pair{&advanceorbits, &portable}, std::pair{&advanceorbitsavx2, &avx2}}) {
        orbitjob job;
        job.frame = orbitframe{res.data(), ims.data(), FRAMESIZE, out->results.data(), out->openzr.data(),
                               out->openzi.data()};
        job.queue = orbitqueue{list.data(), list.size()};
        job.bound = bound;
        job.resume = resume;
        kernel(job);
      }
      for (const std::int32_t i : list) {
        const orbitresult a = portable.results[i], b = avx2.results[i];
        SCOPED_TRACE("frame " + std::to_string(k) + ", bound " + std::to_string(bound) + ", pixel " +
                     std::to_string(i));
        const bool aout = resultstate(a) == orbitstate::escaped, bout = resultstate(b) == orbitstate::escaped;
        ASSERT_EQ(aout, bout);
        if (aout) {
          ASSERT_EQ(resultcount(a), resultcount(b));
          ++escapes;
        } else if (resultstate(a) == orbitstate::open && resultstate(b) == orbitstate::open) {
          ASSERT_EQ(resultcount(a), bound);
          ASSERT_EQ(resultcount(b), bound);
          ASSERT_EQ(std::bit_cast<std::uint64_t>(portable.openzr[i]), std::bit_cast<std::uint64_t>(avx2.openzr[i]));
          ASSERT_EQ(std::bit_cast<std::uint64_t>(portable.openzi[i]), std::bit_cast<std::uint64_t>(avx2.openzi[i]));
          ++open;
        }
      }
    }
  }
  // Both rounds had work of both kinds.
  EXPECT_GT(escapes, 10000);
  EXPECT_GT(open, 1000);
}
#endif

}  // namespace
}  // namespace zoomqt
