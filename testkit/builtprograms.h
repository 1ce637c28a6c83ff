// The built program a test starts, as its test program's build names it
// (ZOOMQT_PROGRAM). One definition for all the files of a test program,
// which may be compiled together as one unit.
#pragma once

#include <string>

namespace zoomqt::testkit {

#ifdef ZOOMQT_PROGRAM
inline const std::string program = ZOOMQT_PROGRAM;
#endif

}  // namespace zoomqt::testkit
