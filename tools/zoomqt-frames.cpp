// zoomqt-frames N: the zoom's first N frames (1 to 44), leaving in the
// current directory the three files of a whole run cut after frame N: the
// same key frame, the first N - 1 coded frames and their N - 1 sizes. Says
// on standard output which form of the extended format it was built with.
//
// Exit status: 0 the run's files written, 2 a usage error, 255 an output
// file, or standard output, that could not be written (as zoomqt).
#include <cstdio>

#include "app/programrun.h"
#include "app/zoomsequence.h"
#include "common/commandline.h"
#include "common/toolexit.h"
#include "render/numeric.h"

namespace {

constexpr int EXITUSAGE = 2;
constexpr int EXITFAILED = zoomqt::RUNFAILED;  // as zoomqt

int framesmain(int argc, char** argv) {
  CLI::App app("Runs the zoom's first N frames and leaves the three files of a whole run cut after frame N "
               "in the current directory.",
               "zoomqt-frames");
  zoomqt::addstandardflags(app);
  app.footer("\nExit status: 0 the files written, 2 usage error, 255 an output file or standard output\n"
             "could not be written.");
  int frames = 0;
  app.add_option("N", frames, "how many frames to run, 1 to 44")
      ->required()
      ->type_name("")
      ->check(CLI::Range(1, zoomqt::FRAMECOUNT).description(""));
  if (auto done = zoomqt::parsecommandline(app, argc, argv, stdout, stderr, EXITUSAGE)) return *done;

  std::printf("zoomqt-frames: %d of %d frames, %s\n", frames, zoomqt::FRAMECOUNT, zoomqt::EXTENDEDFORM);
  // Told nothing, a caller would not know which form it ran: stop before the run.
  if (!zoomqt::flushstandardoutput("zoomqt-frames")) return EXITFAILED;
  return zoomqt::runzoomprogram("zoomqt-frames", zoomqt::renderform::fast, frames);
}

}  // namespace

int main(int argc, char** argv) {
  return zoomqt::finishstandardoutput("zoomqt-frames", framesmain(argc, argv), EXITFAILED);
}
