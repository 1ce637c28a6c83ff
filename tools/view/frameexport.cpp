// Frame-end screens to files.
#include "view/frameexport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "view/screenpng.h"
#include "view/viewerstate.h"

namespace zoomqt {

std::string framepngname(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "screen-%02d.png", k + 1);
  return name;
}

bool writeframepngs(const screenreader& reader, const std::string& dir, std::string* why) {
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    *why = "cannot make directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  const int finished = reader.finishedframes();
  screensnapshot frame;
  for (int k = 0; k < finished; ++k) {
    // A slot moves only while the writer fills it; a finished one is read
    // again at most a few times.
    bool read = false;
    for (int attempt = 0; attempt < 5 && !read; ++attempt) read = reader.framesnapshot(k, frame);
    if (!read) {
      *why = "cannot read the screen of frame " + std::to_string(k + 1) +
             (reader.failed() ? ": " + reader.failure() : std::string());
      return false;
    }
    const std::string path = dir + "/" + framepngname(k);
    if (!writescreenpng(frame, path, why)) {
      *why = "cannot write " + path + ": " + *why;
      return false;
    }
  }
  if (finished < VIEWFRAMES) {
    *why = "the screen file holds " + std::to_string(finished) + " of " + std::to_string(VIEWFRAMES) +
           " frame-end screens; " + std::to_string(finished) + " written";
    return false;
  }
  return true;
}

}  // namespace zoomqt
