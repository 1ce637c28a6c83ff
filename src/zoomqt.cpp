// zoomqt: renders the 44-frame zoom on its screen and leaves ZOOMQT.005,
// ZOOMQT.006 and ZOOMQT.007 in the current directory. Takes no input.
#include "app/setupscreen.h"
#include "app/zoomsequence.h"

int main() {
  zoomqt::zoomrun run;
  zoomqt::setupscreen(run.screen);
  return zoomqt::zoomsequence(run);
}
