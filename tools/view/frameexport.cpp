// Frame-end screens to files.
#include "view/frameexport.h"

#include <filesystem>
#include <vector>

#include "common/framenumbers.h"
#include "common/outputpaths.h"
#include "files/atomicwrite.h"
#include "view/screenpng.h"
#include "view/viewerstate.h"

namespace zoomqt {

namespace {

// A slot moves only while the writer fills it; a finished one is read
// again at most a few times.
bool readframe(const screenreader& reader, int k, screensnapshot& frame, std::string* why) {
  // The five tries follow one another without a pause. After the last, the message names the frame
  // by its number from 1, and adds the reader's own reason only when the reader reports a failure.
  for (int attempt = 0; attempt < 5; ++attempt)
    if (reader.framesnapshot(k, frame)) return true;
  *why = "cannot read the screen of frame " + std::to_string(framenumberof(k)) +
         (reader.failed() ? ": " + reader.failure() : std::string());
  return false;
}

std::string shortof(int finished, int wanted) {
  return "the screen file holds " + std::to_string(finished) + " of " + std::to_string(wanted) +
         " frame-end screens";
}

}  // namespace

std::string framepngname(int k) { return "screen-" + framenumbertext(framenumberof(k)) + ".png"; }

std::string framepngpath(const std::string& dir, int k) {
  return (std::filesystem::path(dir) / framepngname(k)).string();
}

bool writeframepngs(const screenreader& reader, const std::string& dir, const exportsettings& settings,
                    std::string* why) {
  if (auto problem = makeoutputdirectory(dir)) {
    *why = dir + ": " + *problem;
    return false;
  }
  const framerange wanted = settings.frames();
  // Read once, so a screen that finishes while the loop runs is neither written nor counted by the
  // check after it.
  const int finished = reader.finishedframes();
  screensnapshot frame;
  int written = 0;
  // Stops at the range's end or the last finished screen, whichever is lower: for a range of 3 to
  // 10 with 6 finished, 3 to 6 are written, then the check below answers false with "4 written".
  for (int number = wanted.first; number <= wanted.last && number <= finished; ++number) {
    if (!readframe(reader, frameindexof(number), frame, why)) return false;
    const std::string path = framepngpath(dir, frameindexof(number));
    // On failure *why comes back without the path in front, so the path is added just once here.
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
  const framerange wanted = settings.frames();
  const int finished = reader.finishedframes();
  if (finished < wanted.last) {
    *why = shortof(finished, FRAMECOUNT) + "; no " + (gif.empty() ? "video" : "GIF") + " written";
    return false;
  }
  // Both encoders take the whole list, so every picture is held at once: 44 screens at one byte a
  // pixel are about 35 MB.
  std::vector<colouredpicture> frames;
  screensnapshot frame;
  for (int number = wanted.first; number <= wanted.last; ++number) {
    if (!readframe(reader, frameindexof(number), frame, why)) return false;
    frames.push_back(screenpicture(frame));
  }
  try {
    // The GIF is written before the video is encoded, so a failure in the video answers false but
    // leaves the new GIF in place.
    if (!gif.empty()) writefileatomically(gif, encodegif(frames, settings));
    if (!settings.video.empty()) writefileatomically(settings.video, encodevideo(frames, settings));
  } catch (const outputerror& e) {
    *why = e.what();
    return false;
  }
  return true;
}

}  // namespace zoomqt
