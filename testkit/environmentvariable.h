// One environment variable of the test program set (or removed) for the
// length of a scope, and put back as it was. For tests of code that reads
// the environment itself; a started program gets its own (programsetup).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace zoomqt::testkit {

class environmentvariable {
 public:
  // value: what it holds in the scope; nullopt removes it.
  environmentvariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* before = std::getenv(name_.c_str())) saved_ = before;
    apply(value);
  }
  ~environmentvariable() { apply(saved_); }
  environmentvariable(const environmentvariable&) = delete;
  environmentvariable& operator=(const environmentvariable&) = delete;

 private:
  void apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace zoomqt::testkit
