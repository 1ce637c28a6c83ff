// The same output whatever floating-point environment the caller or the
// program starts in: the library's entry points compute in the model's
// environment, on every thread, and give the caller's back on return.
#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "render/fpenvironment.h"
#include "testkit/fpperturb.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/recordedsums.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

// The controls, not the sticky exception flags (MXCSR bits 0 to 5): any
// arithmetic on the way, the sanitizers' own included, may raise those.
bool samecontrol(const fpcontrol& a, const fpcontrol& b) {
#if defined(__x86_64__)
  constexpr unsigned FLAGS = 0x3F;
  return a.x87 == b.x87 && (a.mxcsr & ~FLAGS) == (b.mxcsr & ~FLAGS);
#else
  return a.rounding == b.rounding;
#endif
}

// Puts the test program's own environment back, whatever a test did to it.
class callerenvironment {
 public:
  callerenvironment() { std::fegetenv(&saved_); }
  ~callerenvironment() { std::fesetenv(&saved_); }

 private:
  std::fenv_t saved_;
};

std::string nameof(const ::testing::TestParamInfo<std::string_view>& info) { return std::string(info.param); }

class PerturbedCaller : public ::testing::TestWithParam<std::string_view> {};

TEST_P(PerturbedCaller, ModelScopeSetsTheModelAndGivesTheCallerItsOwnBack) {
  callerenvironment keep;
  const fpcontrol model = currentfpcontrol();  // the test program starts in the model's
  ASSERT_TRUE(testkit::perturbfp(GetParam()));
  const fpcontrol caller = currentfpcontrol();
  ASSERT_FALSE(samecontrol(caller, model));
  {
    const modelscope scope;
    EXPECT_TRUE(samecontrol(currentfpcontrol(), modelfpcontrol()));
    EXPECT_TRUE(samecontrol(currentfpcontrol(), model));
  }
  EXPECT_TRUE(samecontrol(currentfpcontrol(), caller));
}

INSTANTIATE_TEST_SUITE_P(Environments, PerturbedCaller, ::testing::ValuesIn(testkit::fpperturbations()), nameof);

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

// The built program started in a perturbed environment: a library preloaded
// into it changes the environment before main.
int runpreloaded(const testkit::tempdir& dir, const std::string& environment) {
  testkit::programsetup setup;
  setup.set = {{"ZOOMQT_TEST_FPENV", environment}, {"LD_PRELOAD", ZOOMQT_PERTURB_LIBRARY}};
  setup.output = "/dev/null";
  return testkit::runprogram(ZOOMQT_PROGRAM, {}, dir.str(), setup);
}

TEST(PreloadedWholeRun, ThePreloadedLibraryRunsBeforeMain) {
  // It ends the program with 99 before main on a name it does not know.
  testkit::tempdir dir;
  EXPECT_EQ(runpreloaded(dir, "nosuchenvironment"), 99);
}

class PreloadedWholeRun : public ::testing::TestWithParam<std::string_view> {};

TEST_P(PreloadedWholeRun, TheProgramWritesTheRecordedFiles) {
  testkit::tempdir dir;
  ASSERT_EQ(runpreloaded(dir, std::string(GetParam())), 0);
  for (const auto& [name, sum] : testkit::recordedsums()) EXPECT_EQ(testkit::sha256(testkit::readfile(dir / name)), sum) << name;
}

INSTANTIATE_TEST_SUITE_P(Environments, PreloadedWholeRun, ::testing::ValuesIn(testkit::fpperturbations()), nameof);

}  // namespace
}  // namespace zoomqt
