// A screen kept in a file, memory-mapped and shared, so that other programs
// can watch it while it is drawn and find its last state after the writer
// has ended. The file is a header followed by the pixels:
//
//   offset  size  field
//        0     8  magic, the text "ZQSCREEN"
//        8     4  format version, 1
//       12     4  offset of the pixels, 4096
//       16     4  width, 1024
//       20     4  height, 768
//       24     4  state: 0 being set up, 1 drawing, 2 ended
//       28     4  process id of the writer
//       32     8  generation: bumped by the writer each time the picture
//                 changed in a way a watcher should see soon; it goes on
//                 from the count a screen already in the file had
//       40   768  palette: 256 entries of red, green, blue, each 0..63
//     4096  786432  pixels, 1024 per row, top row first, one palette index each
//
// Numbers are in the machine's byte order (little-endian here). The writer
// holds an exclusive flock on the file for its whole life; readers take no
// lock, map the file read-only, and read the generation before and after
// copying the picture to know whether it moved under them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "display/graphics.h"

namespace zoomqt {

inline constexpr char SCREENMAGIC[8] = {'Z', 'Q', 'S', 'C', 'R', 'E', 'E', 'N'};
inline constexpr std::uint32_t SCREENVERSION = 1;
inline constexpr std::size_t SCREENPIXELOFFSET = 4096;
inline constexpr std::size_t SCREENFILESIZE = SCREENPIXELOFFSET + std::size_t{SCREENWIDTH} * SCREENHEIGHT;

enum screenstate : std::uint32_t { SCREENSETTINGUP = 0, SCREENDRAWING = 1, SCREENENDED = 2 };

struct screenheader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t pixeloffset;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t state;
  std::int32_t writerpid;
  std::uint64_t generation;
  rgb palette[256];
};
static_assert(sizeof(rgb) == 3);
static_assert(offsetof(screenheader, generation) == 32);
static_assert(offsetof(screenheader, palette) == 40);
static_assert(sizeof(screenheader) <= SCREENPIXELOFFSET);

// Opens (creating if need be) and locks the screen file, sizes it and
// writes a fresh header. On failure answers nullptr and puts the reason in
// *why; the file is then left exactly as it was.
std::unique_ptr<screenstore> makesharedscreen(const std::string& path, std::string* why);

// The generation word of a mapped header, read and written atomically.
inline std::atomic_ref<std::uint64_t> generationof(screenheader& h) { return std::atomic_ref(h.generation); }
inline std::atomic_ref<std::uint32_t> stateof(screenheader& h) { return std::atomic_ref(h.state); }

}  // namespace zoomqt
