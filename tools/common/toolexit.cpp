// Standard output checked at exit.
#include "common/toolexit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zoomqt {

int finishstandardoutput(const char* tool, int status, int failstatus) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const int flusherror = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (flushed && closed) return status;
  const int error = !flushed ? flusherror : errno;
  std::fprintf(stderr, "%s: standard output: %s\n", tool, error != 0 ? std::strerror(error) : "write error");
  return failstatus;
}

const char* zoomqtversion() { return ZOOMQT_VERSION; }

}  // namespace zoomqt
