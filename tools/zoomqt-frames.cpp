// zoomqt-frames N: the zoom's first N frames (1 to 44), leaving in the
// current directory the three files of a whole run cut after frame N: the
// same key frame, the first N - 1 coded frames and their N - 1 sizes. Says
// on standard output which form of the extended format it was built with,
// and the orbit kernel it runs (the portable one's form with it).
//
// Exit status: 0 the run's files written, 2 a usage error, 255 an output
// file, or standard output, that could not be written (as zoomqt).
#include <cstdio>

#include "app/programrun.h"
#include "app/zoomsequence.h"
#include "common/commandline.h"
#include "common/toolexit.h"
#include "render/numeric.h"
#include "render/orbit.h"

namespace {

constexpr const char* TOOL = "zoomqt-frames";
constexpr int EXITUSAGE = 2;
constexpr int EXITFAILED = zoomqt::RUNFAILED;  // as zoomqt

int framesmain(int argc, char** argv) {
  zoomqt::commandline line(TOOL, "N",
                           "Runs the zoom's first N frames and leaves the three files of a whole run cut after "
                           "frame N in the current directory, for builds too slow for a whole run.");
  line.footer("Exit status: 0 the files written, 2 usage error, 255 an output file or standard output could not be "
              "written.");
  int frames = 0;
  line.positional(
      "N", "how many frames to run, 1 to 44",
      [&frames](const std::string& text) { return zoomqt::wholenumberinto(text, frames, 1, zoomqt::FRAMECOUNT); },
      true);
  if (auto done = line.parse(argc, argv, stdout, stderr, EXITUSAGE)) return *done;

  const zoomqt::kernelkind kernel = zoomqt::bestkernelkind();
  std::printf("%s: %d of %d frames, %s, %s kernel%s%s\n", TOOL, frames, zoomqt::FRAMECOUNT, zoomqt::EXTENDEDFORM,
              zoomqt::kernelname(kernel), kernel == zoomqt::kernelkind::portable ? ": " : "",
              kernel == zoomqt::kernelkind::portable ? zoomqt::portableformname(zoomqt::builtportableform()) : "");
  // Told nothing, a caller would not know which form it ran: stop before the run.
  if (!zoomqt::flushstandardoutput(TOOL)) return EXITFAILED;
  return zoomqt::runzoomprogram(TOOL, zoomqt::renderform::fast, frames);
}

}  // namespace

int main(int argc, char** argv) { return zoomqt::finishstandardoutput(TOOL, framesmain(argc, argv), EXITFAILED); }
