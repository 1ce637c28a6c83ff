// The shared screen's reader side: maps a screen file read-only, takes no
// lock and never writes, so a watcher can neither stop nor slow the writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/sharedscreen.h"

namespace zoomqt {

// One copy of a screen as it stood.
struct screensnapshot {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{SCREENWIDTH} * SCREENHEIGHT, 0);
  std::array<rgb, 256> palette{};
  std::uint32_t state = SCREENSETTINGUP;
  std::int32_t writerpid = 0;
  std::uint64_t generation = 0;
};

class screenreader {
 public:
  screenreader() = default;
  screenreader(const screenreader&) = delete;
  screenreader& operator=(const screenreader&) = delete;
  ~screenreader();

  // Maps the file if it is a screen file of this format; otherwise answers
  // false with the reason in *why. A file still empty, or without its magic
  // yet, is reported as not a screen file: a caller waiting for a writer to
  // set it up may ask again.
  bool open(const std::string& path, std::string* why);
  bool isopen() const { return map != nullptr; }

  std::uint64_t generation() const;
  std::uint32_t state() const;
  // Copies pixels and palette. Answers true when the generation was the
  // same before and after the copy, that is when no palette entry was set
  // and no frame was finished meanwhile. Pixels drawn within a frame move no
  // generation: a copy taken while the writer draws may mix two moments, and
  // the next copy catches up.
  bool snapshot(screensnapshot& out) const;

 private:
  screenheader& header() const { return *reinterpret_cast<screenheader*>(map); }
  std::uint8_t* map = nullptr;
};

// Reads a whole screen file once; retries a few times while a writer moves
// it. Answers false with the reason in *why.
bool readscreenfile(const std::string& path, screensnapshot& out, std::string* why);

}  // namespace zoomqt
