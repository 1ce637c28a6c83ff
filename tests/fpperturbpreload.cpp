// Preloaded into the built programs by the tests (LD_PRELOAD): changes the
// floating-point environment before main, as ZOOMQT_TEST_FPENV names it
// (testkit/fpperturb.h), so the program starts in it.
#include <cstdio>
#include <cstdlib>

#include "testkit/fpperturb.h"

namespace {

__attribute__((constructor)) void perturbbeforemain() {
  const char* name = std::getenv("ZOOMQT_TEST_FPENV");
  if (name != nullptr && !zoomqt::testkit::perturbfp(name)) {
    std::fprintf(stderr, "fpperturbpreload: unknown environment %s\n", name);
    std::_Exit(99);
  }
}

}  // namespace
