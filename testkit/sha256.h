// The SHA-256 of bytes in memory as sha256sum prints it, to hold files
// against their recorded sums (testkit/recordedsums.h); needs OpenSSL.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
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

}  // namespace zoomqt::testkit
