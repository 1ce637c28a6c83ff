// Starting programs as real processes from tests: the built programs, and
// the system's tools that read what they write (sha256sum, ffmpeg).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zoomqt::testkit {

// Where a started program's standard output goes: into the output file
// (with its standard error unless that has a file of its own), or
// somewhere it cannot be written: a full device, a closed descriptor, or a
// pipe whose reader has gone (as after `| head -c 1`: a write raises
// SIGPIPE).
enum class standardoutput { collected, devfull, closed, brokenpipe };

// How a program is started besides its arguments and directory.
struct programsetup {
  std::string screen;  // ZOOMQT_SCREEN; removed from the environment when empty
  std::vector<std::pair<std::string, std::string>> set;  // further variables and their values
  std::vector<std::string> unset;                        // variables removed
  standardoutput out = standardoutput::collected;
  std::string output = ".program-output";  // relative to the program's directory, or absolute
  std::string errors;                      // standard error's own file; empty: the output file
};

// A start with ZOOMQT_SCREEN set to screen.
inline programsetup onscreen(const std::string& screen) {
  programsetup setup;
  setup.screen = screen;
  return setup;
}

// A start with standard output and standard error in files of their own.
inline programsetup outputsapart(const std::string& output, const std::string& errors) {
  programsetup setup;
  setup.output = output;
  setup.errors = errors;
  return setup;
}

struct started {
  pid_t pid = -1;
  std::string output;  // the output file, as an absolute path
};

// Starts program (a path, or a name looked up in PATH) with the given
// arguments in directory dir.
started startprogram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                     const programsetup& setup = {});

// Waits for the process; answers its exit status, or 128 + signal.
int waitprogram(const started& p);

// Waits for the process for at most limit; answers its wait status (as
// waitpid gives it, so that an end by a signal is told from an exit with
// 128 + its number), or nothing when it had not ended by then: it is then
// killed and reaped.
std::optional<int> waitprogramwithin(const started& p, std::chrono::seconds limit);

// Starts the program and waits for it.
int runprogram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
               const programsetup& setup = {});

// Whether the three output files in dir have the sums recorded in sumsfile
// (sha256sum's check list).
bool haverecordedsums(const std::string& dir, const std::string& sumsfile);

}  // namespace zoomqt::testkit
