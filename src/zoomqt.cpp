// zoomqt: renders the 44-frame zoom on its screen and leaves ZOOMQT.005,
// ZOOMQT.006 and ZOOMQT.007 in the current directory. Takes no arguments.
#include "app/programrun.h"
#include "app/zoomsequence.h"

int main() { return zoomqt::runzoomprogram("zoomqt", zoomqt::renderform::fast, zoomqt::FRAMECOUNT); }
