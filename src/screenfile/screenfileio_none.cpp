// The screen file's operations where the system has no POSIX files (the
// Windows builds): none. A run asked for a screen file stops in set-up with
// this reason rather than drawing unwatched while a caller waits for a
// screen that never comes; a reader says the same.
#include "screenfile/screenfileio.h"

namespace zoomqt {

namespace {

const char* const NOSCREENFILE = "this build has no shared screen; unset ZOOMQT_SCREEN to run without one";

}  // namespace

screenfilehandle::screenfilehandle(screenfilehandle&& other) noexcept : fd(other.fd) { other.fd = -1; }

screenfilehandle& screenfilehandle::operator=(screenfilehandle&& other) noexcept {
  fd = other.fd;
  other.fd = -1;
  return *this;
}

screenfilehandle::~screenfilehandle() = default;

void screenfilehandle::close() { fd = -1; }

bool screenfilehandle::openwriter(const std::string& /*path*/, bool* created, std::string* why) {
  *created = false;
  *why = NOSCREENFILE;
  return false;
}

bool screenfilehandle::openreader(const std::string& /*path*/, bool /*writable*/, std::string* why) {
  *why = NOSCREENFILE;
  return false;
}

// Never open, so never asked.
std::optional<std::uint64_t> screenfilehandle::size() const { return std::nullopt; }

std::optional<bool> screenfilehandle::writerlocked() const { return std::nullopt; }

std::optional<std::size_t> screenfilehandle::readat(std::uint64_t /*offset*/, void* /*into*/, std::size_t /*count*/,
                                                    std::string* why) const {
  *why = NOSCREENFILE;
  return std::nullopt;
}

bool screenfilehandle::writeat(std::uint64_t /*offset*/, const void* /*from*/, std::size_t /*count*/,
                               std::string* why) const {
  *why = NOSCREENFILE;
  return false;
}

bool screenfilehandle::reserve(std::uint64_t /*bytes*/, std::string* why) const {
  *why = NOSCREENFILE;
  return false;
}

bool screenfilehandle::resize(std::uint64_t /*bytes*/) const { return false; }

void removescreenfile(const std::string& /*path*/) {}

std::int32_t thisprocessid() { return 0; }

bool processexists(std::int32_t /*pid*/) { return false; }

}  // namespace zoomqt
