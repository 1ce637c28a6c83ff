// Screens through the exports' PNG encoder.
#include "view/screenpng.h"

#include <cstdint>
#include <vector>

#include "export/pngexport.h"
#include "files/atomicwrite.h"

namespace zoomqt {

namespace {

// The reason alone: callers name the file themselves.
std::string reasonof(const outputerror& e, const std::string& path) {
  const std::string message = e.what();
  const std::string prefix = path + ": ";
  // For out.png, "out.png: disk full" becomes "disk full"; a message that starts otherwise passes
  // whole.
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

colouredpicture screenpicture(const screensnapshot& screen) {
  return {{SCREENWIDTH, SCREENHEIGHT, screen.pixels}, widenpalette(screen.palette)};
}

bool writescreenpng(const screensnapshot& screen, const std::string& path, std::string* why, int scale) {
  try {
    const colouredpicture p = screenpicture(screen);
    // The picture is encoded before the write begins, so an encoding failure leaves path
    // untouched. Scaling repeats indices only, and the palette stays as it is.
    writefileatomically(path, encodepng(scaledpicture(p.picture, scale), p.palette));
  } catch (const outputerror& e) {
    *why = reasonof(e, path);
    return false;
  }
  return true;
}

bool writenewscreenpng(const screensnapshot& screen, const std::string& dir, const std::string& prefix,
                       std::string* written, std::string* why) {
  try {
    const colouredpicture p = screenpicture(screen);
    *written = writeunderfreshname(dir + "/" + prefix + "-", ".png", encodepng(p.picture, p.palette));
  } catch (const outputerror& e) {
    *why = e.what();
    // The message is kept whole here, unlike in writescreenpng: the name is chosen inside the
    // call, and *written is set only on success.
    return false;
  }
  return true;
}

}  // namespace zoomqt
