// The command line of zoomqt-decode.
//
//   zoomqt-decode [options] [DIR]     DIR holds ZOOMQT.005/.006/.007 (default .)
//   zoomqt-decode --compare DIR2 DIR  the two runs' frames side by side
//   zoomqt-decode --verify [DIR]      the files against a true run's sums
//
// Exit status: 0 sound files (and every asked-for output written; with
// --compare, the same frames; with --verify, the recorded files), 1 invalid
// or unreadable input files (with --compare, or frames that differ; with
// --verify, a file that differs), 2 a usage error, 3 an output file that
// could not be written. Every output path is checked before the files are
// read, and every check runs before any output file is written.
// The program's main checks standard output at exit (tools/common/toolexit.h).
//
// A run's files are read after a commit of theirs that a crash cut short is
// undone, under their directory's commit lock (files/outputcommit.h). Each
// export's temporary file is known to pending, when given, for as long as
// it exists: the program's signal thread removes it (app/stopsignals.h).
#pragma once

#include <cstdio>
#include <string>

#include "zoomfigures.h"

#include "files/outputfile.h"

namespace zoomqt {

inline constexpr int EXITSOUND = 0;
inline constexpr int EXITINVALID = 1;
inline constexpr int EXITUSAGE = 2;
inline constexpr int EXITOUTPUT = 3;

// The name --png gives frame number (1..44): "frame-01.png".
std::string framepngfile(int number);

int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
               pendingoutputs* pending = nullptr);

// The same, with the zoom's figures of --stats and --json from zoom.
int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err, const zoomfiguresource& zoom,
               pendingoutputs* pending = nullptr);

}  // namespace zoomqt
