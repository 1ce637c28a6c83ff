// The help of the two programs that draw the whole run, zoomqt and
// zoomqt-reference, which take no options: what they do, what they read from
// the environment and their exit status.
#pragma once

#include <string>

#include "common/commandline.h"

namespace zoomqt {

inline commandline programhelp(const std::string& program) {
  const bool reference = program == "zoomqt-reference";
  commandline line(program, "",
                   std::string(reference ? "zoomqt with the literal, sequential frame renderer: the baseline for "
                                           "checks and timings, slower and with the same files. "
                                         : "") +
                       "Renders the 44-frame zoom into the Mandelbrot set on its screen and leaves ZOOMQT.005 (the "
                       "coded frames 02..44), ZOOMQT.006 (the key frame 01) and ZOOMQT.007 (the frame lengths) in "
                       "the current directory. It takes no input: any argument but --help and --version is ignored.");
  line.footer(
      "Environment:\n"
      "  ZOOMQT_SCREEN=FILE     keep the screen's published copy in FILE, for watchers (zoomqt-view --screen FILE)\n"
      "  ZOOMQT_PACE=SECONDS    spread the run over about SECONDS of wall time (0: full speed); the files stay the "
      "same\n"
      "  OMP_NUM_THREADS=N      the renderer's threads (the files do not depend on it)\n"
      "\n"
      "Exit status: 0 after a normal run; 255 when an output file cannot be written (one line names it; the earlier "
      "files stay), when a setting cannot be used, or when the screen cannot be opened.");
  return line;
}

}  // namespace zoomqt
