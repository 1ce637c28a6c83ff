// Output files that are never seen half-written: the bytes go to a
// temporary name beside the target, which is renamed over it only once they
// are all written and the file is closed.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoomqt {

class exporterror : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws exporterror naming the file and the reason; the target is then untouched.
void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace zoomqt
