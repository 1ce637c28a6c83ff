// A fresh directory for one test, removed with everything in it however
// the test ends, and whole files read back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoomqt::testkit {

// Ties a directory's life to an object: the constructor has mkdtemp create it, the path accessors
// hand out names inside it, and the destructor deletes the tree, so those names are dead once the
// object leaves scope. The two readers work on any path.
class tempdir {
 public:
  tempdir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoomqt-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and dir is set only
    // once the directory exists.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  tempdir(const tempdir&) = delete;
  tempdir& operator=(const tempdir&) = delete;
  ~tempdir() {
    // The error_code overload reports a failed removal without throwing, which inside a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  const std::filesystem::path& path() const { return dir; }
  std::string str() const { return dir.string(); }
  std::filesystem::path operator/(const std::string& name) const { return dir / name; }

 private:
  std::filesystem::path dir;
};

inline std::vector<unsigned char> readfile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readtext(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zoomqt::testkit
