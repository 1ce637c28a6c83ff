// zoomqt: renders the 44-frame zoom on its screen and leaves ZOOMQT.005,
// ZOOMQT.006 and ZOOMQT.007 in the current directory. It reads no command
// line: --help and --version answer without running, and every other
// argument is ignored.
#include "app/programrun.h"
#include "app/zoomsequence.h"
#include "common/commandline.h"
#include "common/programhelp.h"

int main(int argc, char** argv) {
  if (auto answered = zoomqt::answerhelporversion(zoomqt::programhelp("zoomqt"), argc, argv)) return *answered;
  return zoomqt::runzoomprogram("zoomqt", zoomqt::renderform::fast, zoomqt::FRAMECOUNT);
}
