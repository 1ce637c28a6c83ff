// libFuzzer entry: any input, split into three files, is checked and, when
// sound, decoded. A verdict must name its file and lie within it.
#include <cstdlib>
#include <string>

#include "decoding/decoder.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zoomqt::runfiles files = zoomqt::splitfuzzinput({data, size});
  const zoomqt::decodedrun run = zoomqt::decoderun(files);
  if (run.problem) {
    const zoomqt::runproblem& p = *run.problem;
    const std::size_t filesize = p.file == "ZOOMQT.005"   ? files.stream.size()
                                 : p.file == "ZOOMQT.006" ? files.keyframe.size()
                                                          : files.sizes.size();
    if (p.offset > filesize || zoomqt::describe(p).empty()) std::abort();
  } else if (run.frames.size() != zoomqt::FRAMECOUNT) {
    std::abort();
  }
  return 0;
}
