// The null device behind every name.
#include "files/nowherefilesystem.h"

#include <cstdio>

namespace zoomqt {

namespace {

#ifdef _WIN32
// Stands in for real storage: opening or creating a name yields an ordinary stdio stream on the
// null device, so write, flush and close run through the C library and report its results.
// Operations on names touch nothing and report success, while locks and claims answer that they
// are not available.
constexpr const char* NULLDEVICE = "NUL";
#else
constexpr const char* NULLDEVICE = "/dev/null";
#endif

class nowhere final : public filesystem {
 public:
  bool examine(const std::string&, outputtarget& target) override {
    // Clears what an earlier use of target may have left, so only the kind and the path are set.
    target = {};
    target.what = outputtarget::kind::inplace;
    target.path = NULLDEVICE;
    return true;
  }
  bool resolve(const std::string& name, std::string* path) override { return *path = name, true; }
  std::FILE* create(const std::string&) override { return std::fopen(NULLDEVICE, "wb"); }
  bool setmode(std::FILE*, unsigned) override { return true; }
  bool setowner(std::FILE*, unsigned, unsigned) override { return true; }
  // recoverheld takes NOOWNERS as leave to repair, so no ownership check gets in the way.
  unsigned effectiveuser() override { return NOOWNERS; }
  bool ownerof(const std::string&, unsigned* owner) override { return *owner = NOOWNERS, true; }
  std::FILE* open(const std::string&) override { return std::fopen(NULLDEVICE, "wb"); }
  bool write(std::FILE* f, const void* data, std::size_t size) override { return std::fwrite(data, 1, size, f) == size; }
  bool flush(std::FILE* f) override { return std::fflush(f) == 0; }
  bool close(std::FILE* f) override { return std::fclose(f) == 0; }
  bool read(const std::string&, std::vector<unsigned char>& bytes) override { return bytes.clear(), true; }
  bool rename(const std::string&, const std::string&) override { return true; }
  bool link(const std::string&, const std::string&) override { return true; }
  bool placenew(const std::string&, const std::string&) override { return true; }
  bool remove(const std::string&) override { return true; }
  bool syncdirectory(const std::string&) override { return true; }
  bool list(const std::string&, std::vector<std::string>& names) override { return names.clear(), true; }
  // commitlocks goes on without a token after this answer; busy would make it wait forever.
  lockstate lock(const std::string&, filetoken*) override { return lockstate::unsupported; }
  void unlock(filetoken) override {}
  filetoken claim(std::FILE*) override { return NOTOKEN; }
  void unclaim(filetoken) override {}
  claimstate claimed(const std::string&) override { return claimstate::unknown; }
};

}  // namespace

// Built on the first call and shared by later callers, who must not delete it.
filesystem& nowherefilesystem() {
  static nowhere files;  // holds no state: every call answers the same
  return files;
}

}  // namespace zoomqt
