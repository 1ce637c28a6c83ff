// Tests in perturbed floating-point environments: the controls compared,
// the test program's own environment kept, the cases named after their
// environment, and the built program started in one.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <string_view>

#include "render/fpenvironment.h"
#include "testkit/runprogram.h"

namespace zoomqt::testkit {

// The controls, not the sticky exception flags (MXCSR bits 0 to 5): any
// arithmetic on the way, the sanitizers' own included, may raise those.
inline bool samecontrol(const fpcontrol& a, const fpcontrol& b) {
#if defined(ZOOMQT_X87_CONTROL)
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
  callerenvironment(const callerenvironment&) = delete;
  callerenvironment& operator=(const callerenvironment&) = delete;

 private:
  std::fenv_t saved_;
};

inline std::string nameof(const ::testing::TestParamInfo<std::string_view>& info) { return std::string(info.param); }

// Starts program in dir with library preloaded into it, which sets the
// named environment before main (fpperturbpreload.cpp); answers its status.
inline int runpreloaded(const std::string& program, const std::string& library, const std::string& dir,
                        std::string_view environment) {
  programsetup setup;
  setup.set = {{"ZOOMQT_TEST_FPENV", std::string(environment)}, {"LD_PRELOAD", library}};
  setup.output = "/dev/null";
  return runprogram(program, {}, dir, setup);
}

}  // namespace zoomqt::testkit
