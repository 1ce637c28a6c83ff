// The screen file's header, encoded the same on every machine.
#include "screenfile/screenformat.h"

#include <cstring>

namespace zoomqt {

// Shifting takes the bytes from the value itself, not from how the machine stores it, so the
// lowest byte comes first everywhere: 4096 (0x1000) becomes 00 10 00 00. The cast drops everything
// above the low 8 bits.
void putle32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putle64(std::uint8_t* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getle32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  // Starts at the highest byte, so each step moves up what has been read so far and adds the next
  // lower byte: 2C 01 00 00 gives 1, then 1 * 256 + 44 = 300.
  for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

std::uint64_t getle64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// Writes 768 bytes in red, green, blue order without checking the range; decodepalette does that
// on the way back.
void encodepalette(const rgb* palette, std::uint8_t* out) {
  for (int k = 0; k < 256; ++k) {
    out[3 * k] = palette[k].red;
    out[3 * k + 1] = palette[k].green;
    out[3 * k + 2] = palette[k].blue;
  }
}

// Entries are stored as they pass, so after a false answer the palette holds new colours below the
// entry named in *why and its old ones from there on.
bool decodepalette(const std::uint8_t* in, rgb* palette, std::string* why) {
  for (int k = 0; k < 256; ++k) {
    const std::uint8_t* c = in + 3 * k;
    if (c[0] > 63 || c[1] > 63 || c[2] > 63) {
      *why = "damaged: palette entry " + std::to_string(k) + " has a component above 63";
      return false;
    }
    palette[k] = {c[0], c[1], c[2]};
  }
  return true;
}

std::array<std::uint8_t, SCREENHEADERSIZE> encodeheader(const screenheader& h) {
  // The zeros matter: the request word and the gaps between fields are never set below.
  std::array<std::uint8_t, SCREENHEADERSIZE> bytes{};
  std::uint8_t* b = bytes.data();
  std::memcpy(b + screenfield::magic, SCREENMAGIC, sizeof SCREENMAGIC);
  putle32(b + screenfield::version, h.version);
  putle32(b + screenfield::pixeloffset, SCREENPIXELOFFSET);
  putle32(b + screenfield::width, SCREENWIDTH);
  putle32(b + screenfield::height, SCREENHEIGHT);
  putle32(b + screenfield::state, h.state);
  putle32(b + screenfield::writerpid, static_cast<std::uint32_t>(h.writerpid));
  putle64(b + screenfield::generation, h.generation);
  // Fills bytes 40 to 807, right up to finishedframes at 808.
  encodepalette(h.palette.data(), b + screenfield::palette);
  putle32(b + screenfield::finishedframes, h.finishedframes);
  putle32(b + screenfield::slotoffset, SCREENSLOTOFFSET);
  putle32(b + screenfield::slotsize, SCREENSLOTSIZE);
  putle32(b + screenfield::slotcount, FRAMECOUNT);
  putle64(b + screenfield::run, h.run);
  return bytes;
}

bool hasscreenmagic(const std::uint8_t* bytes, std::size_t count) {
  // The count is tested first, so a shorter buffer is never compared past its end.
  return count >= sizeof SCREENMAGIC && std::memcmp(bytes, SCREENMAGIC, sizeof SCREENMAGIC) == 0;
}

// Needs SCREENHEADERSIZE readable bytes at b. Fields go into h as they are read, so h may be
// partly changed when the answer is false.
bool decodeheader(const std::uint8_t* b, screenheader& h, std::string* why) {
  if (!hasscreenmagic(b, SCREENHEADERSIZE)) {
    *why = "not a zoomqt screen file";
    return false;
  }
  // Checked before the layout, so a file of another version is reported as such and not as
  // damaged.
  h.version = getle32(b + screenfield::version);
  if (h.version != SCREENVERSION) {
    *why = "screen file format " + std::to_string(h.version) + " is not supported, this reader needs " +
           std::to_string(SCREENVERSION);
    return false;
  }
  if (getle32(b + screenfield::pixeloffset) != SCREENPIXELOFFSET || getle32(b + screenfield::width) != SCREENWIDTH ||
      getle32(b + screenfield::height) != SCREENHEIGHT || getle32(b + screenfield::slotoffset) != SCREENSLOTOFFSET ||
      getle32(b + screenfield::slotsize) != SCREENSLOTSIZE || getle32(b + screenfield::slotcount) != FRAMECOUNT) {
    *why = "damaged: the header's screen layout is not this format's";
    return false;
  }
  h.state = getle32(b + screenfield::state);
  h.writerpid = static_cast<std::int32_t>(getle32(b + screenfield::writerpid));
  h.generation = getle64(b + screenfield::generation);
  h.finishedframes = getle32(b + screenfield::finishedframes);
  h.run = getle64(b + screenfield::run);
  h.request = getle32(b + screenfield::request);
  // FRAMECOUNT itself passes: it means every slot is filled.
  if (h.finishedframes > FRAMECOUNT) {
    *why = "damaged: " + std::to_string(h.finishedframes) + " finished frames, at most " + std::to_string(FRAMECOUNT);
    return false;
  }
  return decodepalette(b + screenfield::palette, h.palette.data(), why);
}

}  // namespace zoomqt
