// Standard output checked at exit.
#include "common/toolexit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zoomqt {

namespace {

void sayfailure(const char* tool, int error) {
  std::fprintf(stderr, "%s: standard output: %s\n", tool, error != 0 ? std::strerror(error) : "write error");
}

}  // namespace

bool flushstandardoutput(const char* tool) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  sayfailure(tool, errno);
  std::clearerr(stdout);  // said once; the caller ends with its failure status
  return false;
}

int finishstandardoutput(const char* tool, int status, int failstatus) {
  // The tool has said its own failure to write: one line is enough.
  if (status == failstatus) {
    std::fflush(stdout);
    std::fclose(stdout);
    return status;
  }
  if (!flushstandardoutput(tool)) {
    std::fclose(stdout);
    return failstatus;
  }
  errno = 0;
  // A standard output that was never open is fine where nothing was written
  // to it: anything written would have failed to flush.
  if (std::fclose(stdout) == 0 || errno == EBADF) return status;
  sayfailure(tool, errno);
  return failstatus;
}

const char* zoomqtversion() { return ZOOMQT_VERSION; }

}  // namespace zoomqt
