// A build without libpng and giflib: no picture exports, said where one is
// asked for.
#include "export/gifexport.h"
#include "export/pngexport.h"
#include "files/outputerror.h"

namespace zoomqt {

std::vector<std::uint8_t> encodepng(const indexedpicture&, const palette8&) {
  throw outputerror("this build has no picture exports: it was built without libpng and giflib");
}

std::vector<std::uint8_t> encodegif(const std::vector<colouredpicture>&, int, int, int) {
  throw outputerror("this build has no picture exports: it was built without libpng and giflib");
}

}  // namespace zoomqt
