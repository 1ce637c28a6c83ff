// One block of the residual pane coded on a screen of its own: set up as the
// run's, drawn by the caller, coded with codequad and flushed, its bytes
// taken from a file in memory.
#include "testkit/blockcoding.h"

#include "app/setupscreen.h"
#include "coding/quadtree.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt::testkit {

std::vector<std::uint8_t> codeblockalone(const std::function<void(graphics&)>& draw) {
  graphics g;
  setupscreen(g);
  draw(g);
  memoryfilesystem files;
  {
    outputfile stream;
    stream.open(files, "BLOCK");
    bitwriter w;
    codequad(w, g, 0, 0, BLOCKSIZE, stream);
    putbit(w, stream, BITFLUSH);
    stream.close();
  }
  return files.contents("BLOCK");
}

}  // namespace zoomqt::testkit
