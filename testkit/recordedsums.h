// The recorded output of the literal program (tests/data/reference.sha256)
// and the SHA-256 to hold files against it.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zoomqt::testkit {

inline std::string sha256(const std::vector<unsigned char>& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

// File name to its recorded sum, for the three output files.
inline std::map<std::string, std::string> recordedsums() {
  std::ifstream in(std::string(ZOOMQT_TEST_DATA) + "/reference.sha256");
  std::map<std::string, std::string> sums;
  for (std::string sum, name; in >> sum >> name;) sums[name] = sum;
  return sums;
}

}  // namespace zoomqt::testkit
