// Starting the built programs as real processes from tests.
#pragma once

#include "support/tempdir.h"  // readtext

#include <sys/types.h>

#include <string>
#include <vector>

namespace zoomqt::testkit {

struct started {
  pid_t pid = -1;
  std::string output;  // file collecting the program's stdout and stderr
};

// Where a started program's standard output goes: into the output file
// with its standard error, or somewhere it cannot be written.
enum class standardoutput { collected, devfull, closed };

// Starts program with the given arguments in directory dir, with
// ZOOMQT_SCREEN set to screen (unset when empty) and the variables named in
// unset removed from its environment.
started startprogram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                     const std::string& screen, const std::vector<std::string>& unset = {},
                     standardoutput out = standardoutput::collected);

// Waits for the process; answers its exit status, or 128 + signal.
int waitprogram(const started& p);

// A fresh empty directory under the system's temporary directory.
std::string freshdirectory(const std::string& name);

}  // namespace zoomqt::testkit
