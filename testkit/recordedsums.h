// The recorded output of the literal program: the SHA-256 sums of the three
// files in tests/data/reference.sha256, sha256sum's check list. The build
// names the file once, for the whole test kit (ZOOMQT_REFERENCE_SUMS).
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace zoomqt::testkit {

inline const std::string referencesums = ZOOMQT_REFERENCE_SUMS;

// File name to its recorded sum, for the three output files. Throws when
// the list cannot be read, so that no check against it passes unchecked.
inline std::map<std::string, std::string> recordedsums() {
  std::ifstream in(referencesums);
  std::map<std::string, std::string> sums;
  for (std::string sum, name; in >> sum >> name;) sums[name] = sum;
  if (sums.size() != 3) throw std::runtime_error("no three recorded sums in " + referencesums);
  return sums;
}

}  // namespace zoomqt::testkit
