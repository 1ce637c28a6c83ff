// A build without FFmpeg's libraries: no video, said where it is asked for.
#include "export/videoexport.h"
#include "files/outputerror.h"

namespace zoomqt {

bool videoavailable() { return false; }

std::optional<videoformat> videoformatfor(const std::string&) { return std::nullopt; }

std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>&, int, videoformat, int, int) {
  throw outputerror("this build has no video: it was built without FFmpeg's libraries");
}

}  // namespace zoomqt

namespace zoomqt {

std::vector<std::uint8_t> movemoovfirst(std::vector<std::uint8_t> mp4) { return mp4; }

}  // namespace zoomqt
