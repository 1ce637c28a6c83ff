// What the viewer says: one line each, "zoomqt-view: " first, out at once.
#pragma once

#include <cstdio>
#include <string>

namespace zoomqt {

inline constexpr const char* VIEWERTOOL = "zoomqt-view";

inline void sayline(std::FILE* to, const std::string& message) {
  std::fprintf(to, "%s: %s\n", VIEWERTOOL, message.c_str());
  std::fflush(to);
}

// Says why the viewer cannot go on, on standard error; answers its failure
// status, 1.
inline int fail(const std::string& message) {
  sayline(stderr, message);
  return 1;
}

}  // namespace zoomqt
