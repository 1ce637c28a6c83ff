// The command line of zoomqt-decode.
//
//   zoomqt-decode [options] [DIR]     DIR holds ZOOMQT.005/.006/.007 (default .)
//   zoomqt-decode --compare DIR2 DIR  the two runs' frames side by side
//
// Exit status: 0 sound files (and every asked-for output written; with
// --compare, the same frames), 1 invalid or unreadable input files (with
// --compare, or frames that differ), 2 a usage error, 3 an output file that
// could not be written. Every check runs before any output file is written.
// The program's main checks standard output at exit (tools/common/toolexit.h).
//
// A run's files are read after a commit of theirs that a crash cut short is
// undone, under their directory's commit lock (files/outputcommit.h). Each
// export's temporary file is known to pending, when given, for as long as
// it exists: the program's signal thread removes it (app/stopsignals.h).
#pragma once

#include <cstdio>

#include "files/outputfile.h"

namespace zoomqt {

inline constexpr int EXITSOUND = 0;
inline constexpr int EXITINVALID = 1;
inline constexpr int EXITUSAGE = 2;
inline constexpr int EXITOUTPUT = 3;

int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
               pendingoutputs* pending = nullptr);

}  // namespace zoomqt
