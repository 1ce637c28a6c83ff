// zoomqt-reference: zoomqt with the literal sequential frame renderer. It
// leaves the same three files; it is the baseline for checks and timings.
#include "app/setupscreen.h"
#include "app/zoomsequence.h"

int main() {
  zoomqt::zoomrun run;
  run.form = zoomqt::renderform::reference;
  zoomqt::setupscreen(run.screen);
  return zoomqt::zoomsequence(run);
}
