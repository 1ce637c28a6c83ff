// SHA-256 (FIPS 180-4) of a byte string, as lower-case hexadecimal: what
// --verify compares with the recorded sums. Written out here because the
// decoder is built for targets (Windows) for which Debian has no library
// that has it; the tests hold it to the standard's own examples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoomqt {

std::string sha256hex(const std::vector<std::uint8_t>& bytes);

}  // namespace zoomqt
