// The library's entry points compute in the model's floating-point
// environment and give a perturbed caller its own back on return.
#include <gtest/gtest.h>

#include <string_view>

#include "render/fpenvironment.h"
#include "testkit/buildlimits.h"
#include "testkit/fpenvironments.h"
#include "testkit/fpperturb.h"

namespace zoomqt {
namespace {

using testkit::callerenvironment;
using testkit::nameof;
using testkit::samecontrol;

class PerturbedCaller : public ::testing::TestWithParam<std::string_view> {};

TEST_P(PerturbedCaller, ModelScopeSetsTheModelAndGivesTheCallerItsOwnBack) {
  if (testkit::NOROUNDINGMODES) GTEST_SKIP() << testkit::NOROUNDINGMODES;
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

}  // namespace
}  // namespace zoomqt
