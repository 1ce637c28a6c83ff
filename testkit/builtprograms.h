// The built programs a test starts and the recorded sums it checks against,
// as its test program's build names them (ZOOMQT_PROGRAM, ZOOMQT_SOURCE_DIR).
// One definition for all the files of a test program, which may be compiled
// together as one unit.
#pragma once

#include <string>

namespace zoomqt::testkit {

#ifdef ZOOMQT_PROGRAM
inline const std::string program = ZOOMQT_PROGRAM;
#endif
#ifdef ZOOMQT_SOURCE_DIR
inline const std::string referencesums = std::string(ZOOMQT_SOURCE_DIR) + "/tests/data/reference.sha256";
#endif

}  // namespace zoomqt::testkit
