// How many operand sets the differential tests try per operation:
// ZOOMQT_DIFFERENTIAL_CASES (default 2,000,000; CI runs 100,000,000).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zoomqt::testkit {

inline std::int64_t casesperoperation() {
  const char* text = std::getenv("ZOOMQT_DIFFERENTIAL_CASES");
  return text != nullptr ? std::max<std::int64_t>(1, std::atoll(text)) : 2'000'000;
}

}  // namespace zoomqt::testkit
