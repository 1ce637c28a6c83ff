// zoomqt_frames N: the zoom's first N frames (1 to 44), leaving in the
// current directory the three files of a whole run cut after frame N: the
// same key frame, the first N - 1 coded frames and their N - 1 sizes. Says
// on standard output which form of the extended format it was built with.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/programrun.h"
#include "app/zoomsequence.h"
#include "render/numeric.h"

int main(int argc, char** argv) {
  int frames = 0;
  try {
    if (argc == 2) frames = std::stoi(argv[1]);
  } catch (const std::exception&) {
    frames = 0;
  }
  if (frames < 1 || frames > zoomqt::FRAMECOUNT) {
    std::fprintf(stderr, "usage: zoomqt_frames N   (N from 1 to %d)\n", zoomqt::FRAMECOUNT);
    return 2;
  }
  std::printf("zoomqt_frames: %d of %d frames, %s\n", frames, zoomqt::FRAMECOUNT, zoomqt::EXTENDEDFORM);
  std::fflush(stdout);
  return zoomqt::runzoomprogram("zoomqt_frames", zoomqt::renderform::fast, frames);
}
