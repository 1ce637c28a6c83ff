// Frame-end screens to files.
#include "view/frameexport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/gifexport.h"
#include "export/videoexport.h"
#include "files/atomicwrite.h"
#include "view/screenpng.h"
#include "view/viewerstate.h"

namespace zoomqt {

namespace {

// A slot moves only while the writer fills it; a finished one is read
// again at most a few times.
bool readframe(const screenreader& reader, int k, screensnapshot& frame, std::string* why) {
  for (int attempt = 0; attempt < 5; ++attempt)
    if (reader.framesnapshot(k, frame)) return true;
  *why = "cannot read the screen of frame " + std::to_string(k + 1) +
         (reader.failed() ? ": " + reader.failure() : std::string());
  return false;
}

std::string shortof(int finished, int wanted) {
  return "the screen file holds " + std::to_string(finished) + " of " + std::to_string(wanted) +
         " frame-end screens";
}

}  // namespace

std::string framepngname(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "screen-%02d.png", k + 1);
  return name;
}

bool writeframepngs(const screenreader& reader, const std::string& dir, const exportsettings& settings,
                    std::string* why) {
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    *why = "cannot make directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  const framerange wanted = settings.frames(SCREENNUMBERS);
  const int finished = reader.finishedframes();
  screensnapshot frame;
  int written = 0;
  for (int number = wanted.first; number <= wanted.last && number <= finished; ++number) {
    if (!readframe(reader, number - 1, frame, why)) return false;
    const std::string path = dir + "/" + framepngname(number - 1);
    if (!writescreenpng(frame, path, why, settings.scale)) {
      *why = "cannot write " + path + ": " + *why;
      return false;
    }
    ++written;
  }
  if (finished < wanted.last) {
    *why = shortof(finished, FRAMECOUNT) + "; " + std::to_string(written) + " written";
    return false;
  }
  return true;
}

bool writeframeanimations(const screenreader& reader, const std::string& gif, const exportsettings& settings,
                          std::string* why) {
  const framerange wanted = settings.frames(SCREENNUMBERS);
  const int finished = reader.finishedframes();
  if (finished < wanted.last) {
    *why = shortof(finished, FRAMECOUNT) + "; no " + (gif.empty() ? "video" : "GIF") + " written";
    return false;
  }
  std::vector<colouredpicture> frames;
  screensnapshot frame;
  for (int number = wanted.first; number <= wanted.last; ++number) {
    if (!readframe(reader, number - 1, frame, why)) return false;
    frames.push_back(screenpicture(frame));
  }
  try {
    if (!gif.empty()) writefileatomically(gif, encodegif(frames, settings.scale));
    if (!settings.video.empty())
      writefileatomically(settings.video, encodevideo(frames, settings.scale, *videoformatfor(settings.video),
                                                      VIDEOFRAMESPERSECOND));
  } catch (const outputerror& e) {
    *why = e.what();
    return false;
  }
  return true;
}

}  // namespace zoomqt
