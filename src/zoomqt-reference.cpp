// zoomqt-reference: zoomqt with the literal sequential frame renderer. It
// leaves the same three files; it is the baseline for checks and timings.
#include "app/programrun.h"
#include "app/zoomsequence.h"

int main() { return zoomqt::runzoomprogram("zoomqt-reference", zoomqt::renderform::reference, zoomqt::FRAMECOUNT); }
