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
