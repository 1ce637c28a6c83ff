// A screen file written by hand, field by field, as a writer leaves it at
// each moment of its run: set up, publishing pictures, filling frame slots,
// ended, killed (its process id no longer running) or cut short. Every
// picture is one flat value, so a watcher's tests can tell pictures apart by
// one number. The request word is the readers': only setrequest writes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screenfile/screenformat.h"

namespace zoomqt::testkit {

class handwrittenscreen {
 public:
  explicit handwrittenscreen(std::string path) : path(std::move(path)) {}

  const std::string& name() const { return path; }

  // What a writer has made before it writes its header: an empty file.
  void createempty() const { std::ofstream(path, std::ios::binary | std::ios::trunc); }

  // The whole file with a fresh header: being set up, by process pid.
  void create(std::int32_t pid) {
    createempty();
    std::filesystem::resize_file(path, SCREENFILESIZE);
    header = {};
    header.writerpid = pid;
    header.generation = header.run = 6;
    for (int k = 0; k < 256; ++k) header.palette[k] = {static_cast<std::uint8_t>(k % 64), 0, 0};
    const auto bytes = encodeheader(header);
    writeat(0, bytes.data(), bytes.size());
  }

  // The live screen as one flat picture, published whole: the generation
  // moves by two.
  void publish(std::uint8_t picture, std::uint32_t state = SCREENDRAWING) {
    putpixels(SCREENPIXELOFFSET, picture);
    header.state = state;
    header.generation += 2;
    writeheader();
  }

  // A publication under way: the generation odd, the pixels half new; done
  // finishes it.
  void startpublishing(std::uint8_t picture) {
    header.generation += 1;
    writeheader();
    const std::vector<std::uint8_t> half(SCREENPIXELCOUNT / 2, picture);
    writeat(SCREENPIXELOFFSET, half.data(), half.size());
  }
  void donepublishing(std::uint8_t picture) {
    putpixels(SCREENPIXELOFFSET, picture);
    header.generation += 1;
    writeheader();
  }

  // New pixels without a publication: the generation stays.
  void overwritequietly(std::uint8_t picture) const { putpixels(SCREENPIXELOFFSET, picture); }

  // Frame k's slot filled with a flat picture and counted as finished.
  void finishframe(int k, std::uint8_t picture) {
    const std::size_t slot = slotat(k);
    std::uint8_t stamp[8];
    putle64(stamp, header.run);
    std::uint8_t palette[SCREENPALETTEBYTES];
    encodepalette(header.palette.data(), palette);
    putpixels(slot + screenfield::slotpixels, picture);
    writeat(slot + screenfield::slotpalette, palette, sizeof palette);
    writeat(slot + screenfield::slotstamp, stamp, sizeof stamp);
    header.finishedframes = static_cast<std::uint32_t>(k + 1);
    writeheader();
  }

  void cut(std::uintmax_t size) const { std::filesystem::resize_file(path, size); }

  std::uint32_t request() const {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(screenfield::request));
    std::uint8_t word[4] = {};
    in.read(reinterpret_cast<char*>(word), sizeof word);
    return getle32(word);
  }

  void setrequest(std::uint32_t request) const {
    std::uint8_t word[4];
    putle32(word, request);
    writeat(screenfield::request, word, sizeof word);
  }

 private:
  // The header up to the request word, which stays the readers'.
  void writeheader() const {
    const auto bytes = encodeheader(header);
    writeat(0, bytes.data(), screenfield::request);
  }

  void putpixels(std::size_t offset, std::uint8_t picture) const {
    const std::vector<std::uint8_t> pixels(SCREENPIXELCOUNT, picture);
    writeat(offset, pixels.data(), pixels.size());
  }

  void writeat(std::size_t offset, const std::uint8_t* bytes, std::size_t count) const {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  }

  std::string path;
  screenheader header;
};

}  // namespace zoomqt::testkit
