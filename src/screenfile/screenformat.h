// The screen file's layout and the encoding of its header, the same on every
// machine: each number is little-endian, written and read byte by byte.
// The layout itself is described in sharedscreen.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/graphics.h"
#include "pacerequests.h"
#include "runcounts.h"

namespace zoomqt {

inline constexpr char SCREENMAGIC[8] = {'Z', 'Q', 'S', 'C', 'R', 'E', 'E', 'N'};
inline constexpr std::uint32_t SCREENVERSION = 2;

inline constexpr std::size_t SCREENPIXELCOUNT = std::size_t{SCREENWIDTH} * SCREENHEIGHT;
inline constexpr std::size_t SCREENHEADERSIZE = 4096;
inline constexpr std::size_t SCREENPIXELOFFSET = SCREENHEADERSIZE;
// A frame slot has the same shape as the live screen: a 4096-byte head
// (stamp and palette) and the pixels. The file keeps one slot per frame of
// the run, FRAMECOUNT in all, after the live screen.
inline constexpr std::size_t SCREENSLOTSIZE = SCREENHEADERSIZE + SCREENPIXELCOUNT;
inline constexpr std::size_t SCREENSLOTOFFSET = SCREENPIXELOFFSET + SCREENPIXELCOUNT;
inline constexpr std::size_t SCREENFILESIZE = SCREENSLOTOFFSET + FRAMECOUNT * SCREENSLOTSIZE;

// Where each header field lives.
namespace screenfield {
inline constexpr std::size_t magic = 0;
inline constexpr std::size_t version = 8;
inline constexpr std::size_t pixeloffset = 12;
inline constexpr std::size_t width = 16;
inline constexpr std::size_t height = 20;
inline constexpr std::size_t state = 24;
inline constexpr std::size_t writerpid = 28;
inline constexpr std::size_t generation = 32;
inline constexpr std::size_t palette = 40;
inline constexpr std::size_t finishedframes = 808;
inline constexpr std::size_t slotoffset = 812;
inline constexpr std::size_t slotsize = 816;
inline constexpr std::size_t slotcount = 820;
inline constexpr std::size_t run = 824;
inline constexpr std::size_t request = 1024;
// Within a frame slot.
inline constexpr std::size_t slotstamp = 0;
inline constexpr std::size_t slotpalette = 8;
inline constexpr std::size_t slotpixels = SCREENHEADERSIZE;
}  // namespace screenfield

inline constexpr std::size_t SCREENPALETTEBYTES = 256 * 3;

enum screenstate : std::uint32_t { SCREENSETTINGUP = 0, SCREENDRAWING = 1, SCREENENDED = 2 };

inline std::size_t slotat(int frame) { return SCREENSLOTOFFSET + static_cast<std::size_t>(frame) * SCREENSLOTSIZE; }

void putle32(std::uint8_t* at, std::uint32_t value);
void putle64(std::uint8_t* at, std::uint64_t value);
std::uint32_t getle32(const std::uint8_t* at);
std::uint64_t getle64(const std::uint8_t* at);

// The header fields as numbers. The request word is the readers': a header
// written from this leaves it out.
struct screenheader {
  std::uint32_t version = SCREENVERSION;
  std::uint32_t state = SCREENSETTINGUP;
  std::int32_t writerpid = 0;
  std::uint64_t generation = 0;
  std::array<rgb, 256> palette{};
  std::uint32_t finishedframes = 0;
  std::uint64_t run = 0;
  std::uint32_t request = PACERUN;
};

// The whole 4096-byte header, magic included, request word 0.
std::array<std::uint8_t, SCREENHEADERSIZE> encodeheader(const screenheader& h);

void encodepalette(const rgb* palette, std::uint8_t* out);  // SCREENPALETTEBYTES
// Answers false with the reason in *why when a component is above 63.
bool decodepalette(const std::uint8_t* in, rgb* palette, std::string* why);

// Reads a header. Answers false with the reason in *why: no magic ("not a
// zoomqt screen file"), another version ("screen file format 1 is not
// supported, this reader needs 2"), another shape, or a palette component
// out of range.
bool decodeheader(const std::uint8_t* bytes, screenheader& h, std::string* why);

// True when the bytes begin with the magic, whatever version follows.
bool hasscreenmagic(const std::uint8_t* bytes, std::size_t count);

}  // namespace zoomqt
