// Temporary name, write, close, rename.
#include "atomicfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zoomqt {

void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Beside the target, so the rename stays within one file system; the process id keeps two
  // processes writing the same path apart.
  const std::string temporary = path + ".part" + std::to_string(getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) throw exporterror(path + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Saved now because fclose may overwrite errno.
  const int writeerror = errno;
  // Buffered bytes may go out only here, so a full disk can fail the close after a complete
  // fwrite.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    const int error = !written ? writeerror : errno;
    std::remove(temporary.c_str());
    throw exporterror(path + ": " + std::strerror(error));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // Saved before remove can change it.
    const int error = errno;
    std::remove(temporary.c_str());
    throw exporterror(path + ": " + std::strerror(error));
  }
}

}  // namespace zoomqt
