// zoomqt-decode: checks the three files of a zoomqt run, rebuilds its 44
// frames and exports them as pictures and figures (tools/decode/decodecli.h).
#include <cstdio>

#include "app/stopsignals.h"
#include "common/toolexit.h"
#include "decode/decodecli.h"

int main(int argc, char** argv) {
  // SIGINT, SIGTERM, SIGHUP and SIGPIPE remove an export's temporary file,
  // then end the program as that signal does.
  zoomqt::pendingoutputs pending;
  int status = 0;
  {
    const zoomqt::stopsignals stopped(pending, true);
    status = zoomqt::decodemain(argc, argv, stdout, stderr, &pending);
  }
  return zoomqt::finishstandardoutput("zoomqt-decode", status, zoomqt::EXITOUTPUT);
}
