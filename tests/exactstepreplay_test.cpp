// The exact double step against the extended-format model, bit for bit, at
// every step of the orbits of real frames, as renderframe forms their points,
// in every form (each kernel's, and the scalar lanes' with fused
// multiply-adds and with split products).
//
// ZOOMQT_REPLAY_FRAMES ("all" or a list such as "0,20,43") and
// ZOOMQT_REPLAY_STRIDE set the frames and pixel spacing replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/zoomsequence.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/numeric.h"
#include "render/orbit.h"
#include "testkit/exactstepcheck.h"
#include "testkit/kernelforms.h"

namespace zoomqt {
namespace {

using namespace testkit::stepcheck;
using testkit::stepbatch;
using testkit::stepform;

// The frames to replay, from ZOOMQT_REPLAY_FRAMES.
std::vector<int> replayframes() {
  const char* v = std::getenv("ZOOMQT_REPLAY_FRAMES");
  const std::string spec = v != nullptr ? v : "0,1,6,14,20,36,43";
  std::vector<int> frames;
  if (spec == "all") {
    for (int k = 0; k < FRAMECOUNT; ++k) frames.push_back(k);
    return frames;
  }
  std::stringstream in(spec);
  for (std::string item; std::getline(in, item, ',');) frames.push_back(std::stoi(item));
  return frames;
}

// Every step of the orbits of real frames, with their points as renderframe
// forms them, iterated by the model up to a cap above the run's highest,
// each step and test redone by a kernel's form of the double step and
// compared; a test a form, skipped where it cannot run.
class ExactStepReplay : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExactStepReplay, EveryStepOfRealOrbitsMatchesTheModel) {
  const formcase fm = forms()[GetParam()];
  if (const char* why = whynot(fm)) GTEST_SKIP() << why;
  const stepform form = fm.form;
  const int stride = static_cast<int>(envcount("ZOOMQT_REPLAY_STRIDE", 4));
  constexpr int CAP = 9000;
  tally total;
  for (const int k : replayframes()) {
    const double r = STARTRADIUS / static_cast<double>(std::int64_t{1} << k);
    std::vector<double> res(FRAMESIZE), ims(FRAMESIZE);
    frameaxes(CENTREREAL, CENTREIMAGINARY, r, res.data(), ims.data());
#pragma omp parallel
    {
      tally mine;
      batchbuffers buffers;
      std::vector<operand> orbitops;
      std::vector<answer> model;
#pragma omp for schedule(dynamic, 1) collapse(2)
      for (int x = 0; x < FRAMESIZE; x += stride)
        for (int y = 0; y < FRAMESIZE; y += stride) {
          // The orbit by the model: each step's answer is the next z.
          orbitops.clear();
          model.clear();
          operand o{0.0, 0.0, res[y], ims[x]};
          bool out = false;
          for (int n = 1; n < CAP && !out; ++n) {
            orbitops.push_back(o);
            const bool incoming = escaped(o.zr, o.zi);
            iteratestep(o.zr, o.zi, o.cr, o.ci);
            out = escaped(o.zr, o.zi);
            model.push_back({o.zr, o.zi, incoming});
          }
          orbitops.push_back(o);
          model.push_back(modelanswer(o));
          mine.add(check(form, orbitops, model, buffers));
        }
#pragma omp critical
      total.add(mine);
    }
  }
  expectnonewrong(total);
  EXPECT_GT(total.steps, 1000000);
  // Rare steps of real orbits: the starts from z = 0 and a few more.
  EXPECT_LT(total.rarestep, total.steps / 100);
  // The quick step answers nearly all of them itself (about 1 in 100
  // flagged), or it is the full step that was tested.
  EXPECT_LT(total.rarequick, total.steps / 20);
  RecordProperty("steps the quick step flagged", std::to_string(total.rarequick));
}

INSTANTIATE_TEST_SUITE_P(Forms, ExactStepReplay, ::testing::Range<std::size_t>(0, forms().size()),
                         [](const auto& info) { return std::string(forms()[info.param].name); });

}  // namespace
}  // namespace zoomqt
