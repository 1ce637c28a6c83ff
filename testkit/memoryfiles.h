// Output files in memory under the coding stage's filesystem seam.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coding/outputfile.h"

namespace zoomqt {

// Each file is an open_memstream; its bytes are kept when it is closed.
class memoryfilesystem final : public filesystem {
 public:
  struct openfile {
    std::string name;
    char* buffer = nullptr;
    std::size_t size = 0;
  };

  std::FILE* open(const char* name) override;
  bool write(std::FILE* f, const void* data, std::size_t size) override;
  bool close(std::FILE* f) override;

  std::map<std::string, std::vector<std::uint8_t>> closed;

 private:
  std::map<std::FILE*, std::unique_ptr<openfile>> openfiles;
};

}  // namespace zoomqt
