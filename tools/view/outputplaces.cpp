// The viewer's output places.
#include "view/outputplaces.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zoomqt {

// Settles the working directory, then checks the outputs from there: enterdirectory has to come
// first, because "." and relative names are resolved against the directory it entered.
std::optional<std::string> enterdirectory(const vieweroptions& o) {
  if (o.directory && chdir(o.directory->c_str()) != 0) return "-C " + *o.directory + ": " + std::strerror(errno);
  return std::nullopt;
}

std::optional<std::string> outputplaceproblem(const vieweroptions& o, const std::string& here,
                                              const pathfacts& facts) {
  // The current directory is checked only when no screen file is named.
  if (!o.screen)
    if (const auto why = directoryproblem(".", facts))
      return "cannot write the run's files in " + here + ": " + *why + " (-C DIR runs zoomqt in DIR)";
  // An option not given goes in as an empty name.
  return firstoutputproblem({{"--png", o.png.value_or(""), outputkind::file},
                             {"--frames", o.frames.value_or(""), outputkind::directory},
                             {"--gif", o.gif.value_or(""), outputkind::file},
                             {"--video", o.exports.video, outputkind::file}},
                            facts);
}

}  // namespace zoomqt
