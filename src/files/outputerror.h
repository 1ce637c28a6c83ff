// The one error of everything the system writes: a run's three output files
// and every export and screenshot of the tools. It is thrown at the call
// that failed and names the file and the system's reason, as one line
// ("ZOOMQT.005: No space left on device"); an output that failed before it
// reached a file (a picture the encoder could not make) gives its reason
// alone. By then the temporary files are removed and every earlier file is
// as it was. Whoever asked for the output catches it, says what() in one
// line and ends with its own status.
#pragma once

#include <stdexcept>
#include <string>

namespace zoomqt {

class outputerror : public std::runtime_error {
 public:
  outputerror(const std::string& file, const std::string& reason)
      : std::runtime_error(file + ": " + reason), file(file) {}
  explicit outputerror(const std::string& reason) : std::runtime_error(reason) {}
  std::string file;  // empty when no file was reached
};

}  // namespace zoomqt
