// zoomqt-reference: zoomqt with the literal sequential frame renderer. It
// leaves the same three files; it is the baseline for checks and timings.
// Like zoomqt it answers --help and --version and ignores other arguments.
#include "app/programrun.h"
#include "app/zoomsequence.h"
#include "common/commandline.h"
#include "common/programhelp.h"

int main(int argc, char** argv) {
  if (auto answered = zoomqt::answerhelporversion(zoomqt::programhelp("zoomqt-reference"), argc, argv))
    return *answered;
  return zoomqt::runzoomprogram("zoomqt-reference", zoomqt::renderform::reference, zoomqt::FRAMECOUNT);
}
