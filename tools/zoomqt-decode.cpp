// zoomqt-decode: checks the three files of a zoomqt run, rebuilds its 44
// frames and exports them as pictures and figures (tools/decode/decodecli.h).
#include <cstdio>

#include "common/toolexit.h"
#include "decode/decodecli.h"

int main(int argc, char** argv) {
  const int status = zoomqt::decodemain(argc, argv, stdout, stderr);
  return zoomqt::finishstandardoutput("zoomqt-decode", status, zoomqt::EXITOUTPUT);
}
