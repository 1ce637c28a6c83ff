// The same output whatever floating-point environment the library's caller
// is in: the whole run computes in the model's environment, on every
// thread, and gives the caller's back on return.
#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "render/fpenvironment.h"
#include "testkit/fpenvironments.h"
#include "testkit/fpperturb.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/recordedsums.h"
#include "testkit/sha256.h"

namespace zoomqt {
namespace {

using testkit::callerenvironment;
using testkit::nameof;
using testkit::samecontrol;

class PerturbedWholeRun : public ::testing::TestWithParam<std::string_view> {};

// The whole run in the library from a perturbed caller, the run's threads
// started in that environment too: the recorded files, and the caller's
// environment as it was.
TEST_P(PerturbedWholeRun, WholeFastRunInTheLibraryWritesTheRecordedFiles) {
  callerenvironment keep;
  ASSERT_TRUE(testkit::perturbfp(GetParam()));
  const fpcontrol caller = currentfpcontrol();
  testkit::memoryfilesystem memory;
  auto run = std::make_unique<zoomrun>();
  run->coding.files = &memory;
  setupscreen(run->screen);
  EXPECT_TRUE(samecontrol(currentfpcontrol(), caller));
  EXPECT_EQ(zoomsequence(*run), 0);
  EXPECT_TRUE(samecontrol(currentfpcontrol(), caller));
  for (const auto& [name, sum] : testkit::recordedsums()) EXPECT_EQ(testkit::sha256(memory.contents(name)), sum) << name;
}

// The literal renderer's run is long: its first frames from a perturbed
// caller against the same frames in the model's own environment, screen and
// files, both forms.
constexpr int PREFIXFRAMES = 12;

struct prefixrun {
  testkit::memoryfilesystem memory;
  std::unique_ptr<zoomrun> run = std::make_unique<zoomrun>();
  explicit prefixrun(renderform form) {
    run->form = form;
    run->coding.files = &memory;
    setupscreen(run->screen);
    zoomsequence(*run, PREFIXFRAMES);
  }
  std::vector<std::uint8_t> screen() const {
    return {run->screen.pixels, run->screen.pixels + SCREENWIDTH * SCREENHEIGHT};
  }
};

TEST_P(PerturbedWholeRun, FirstFramesOfTheLiteralRendererAreTheModelsFrames) {
  callerenvironment keep;
  const prefixrun model(renderform::fast);
  ASSERT_TRUE(testkit::perturbfp(GetParam()));
  const fpcontrol caller = currentfpcontrol();
  const prefixrun perturbed(renderform::reference);
  EXPECT_TRUE(samecontrol(currentfpcontrol(), caller));
  EXPECT_EQ(perturbed.run->render.itercap, model.run->render.itercap);
  EXPECT_TRUE(perturbed.screen() == model.screen()) << "screens differ after " << PREFIXFRAMES << " frames";
  for (const char* name : {STREAMFILE, KEYFRAMEFILE, SIZEFILE})
    EXPECT_TRUE(perturbed.memory.contents(name) == model.memory.contents(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Environments, PerturbedWholeRun, ::testing::ValuesIn(testkit::fpperturbations()), nameof);

}  // namespace
}  // namespace zoomqt
