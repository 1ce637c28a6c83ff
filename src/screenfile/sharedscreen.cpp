// The shared screen's writer side.
#include "screenfile/sharedscreen.h"

#include <array>
#include <cstdio>
#include <utility>

#include "screenfile/screenfileio.h"
#include "screenfile/screenpublisher.h"

namespace zoomqt {

namespace {

// A set-up that failed leaves no file it made and an earlier file at its
// size.
void giveup(screenfilehandle& file, const std::string& path, bool created, std::uint64_t oldsize) {
  if (!created) file.resize(oldsize);
  file.close();
  if (created) removescreenfile(path);
}

class screenfilewriter final : public screenpublisher {
 public:
  screenfilewriter(screenfilehandle file, std::string path, const sharedscreenoptions& options, std::uint64_t start)
      : screenpublisher(options.interval, options.now),
        file(std::move(file)),
        path(std::move(path)),
        program(options.program),
        generation(start),
        run(start) {}
  screenfilewriter(const screenfilewriter&) = delete;
  screenfilewriter& operator=(const screenfilewriter&) = delete;

  // The last state stays in the file: it is what a reader finds after the
  // writer has gone. Closing the file releases the lock.
  ~screenfilewriter() override {
    state = SCREENENDED;
    publishlive();
  }

  // The header, the empty screen and the magic last: a reader that finds
  // the magic finds the rest too.
  bool start(std::string* why) {
    screenheader h;
    h.state = state;
    h.writerpid = thisprocessid();
    h.generation = generation;
    h.run = run;
    std::array<std::uint8_t, SCREENHEADERSIZE> bytes = encodeheader(h);
    std::fill_n(bytes.begin() + screenfield::magic, sizeof SCREENMAGIC, std::uint8_t{0});
    if (!file.writeat(0, bytes.data(), bytes.size(), why) || !file.writeat(SCREENPIXELOFFSET, pixels(), SCREENPIXELCOUNT, why))
      return false;
    return file.writeat(screenfield::magic, SCREENMAGIC, sizeof SCREENMAGIC, why);
  }

  void abandon(bool created, std::uint64_t oldsize) {
    lost = true;
    giveup(file, path, created, oldsize);
  }

 private:
  std::uint32_t asked() override {
    if (lost) return PACERUN;
    std::uint8_t word[4];
    std::string why;
    const auto got = file.readat(screenfield::request, word, sizeof word, &why);
    if (!got || *got != sizeof word) {
      lose(got ? "was cut short" : "cannot be read (" + why + ")");
      return PACERUN;
    }
    return getle32(word);
  }

  // The file as this writer made it: long enough and still with its magic
  // (a file cut short and written again past its new end has a hole there).
  bool intact() {
    std::uint8_t magic[sizeof SCREENMAGIC];
    std::string why;
    const auto size = file.size();
    const auto got = file.readat(0, magic, sizeof magic, &why);
    return size && *size >= SCREENFILESIZE && got && hasscreenmagic(magic, *got);
  }

  void putlive() override {
    if (lost) return;
    if (!intact()) return lose("was cut short");
    // state, writer, generation (odd: being copied) and palette in one write
    std::array<std::uint8_t, screenfield::finishedframes - screenfield::state> head{};
    putle32(head.data(), state);
    putle32(head.data() + (screenfield::writerpid - screenfield::state), static_cast<std::uint32_t>(thisprocessid()));
    putle64(head.data() + (screenfield::generation - screenfield::state), generation + 1);
    encodepalette(palette(), head.data() + (screenfield::palette - screenfield::state));
    std::uint8_t even[8];
    putle64(even, generation + 2);
    std::string why;
    if (!file.writeat(screenfield::state, head.data(), head.size(), &why) ||
        !file.writeat(SCREENPIXELOFFSET, pixels(), SCREENPIXELCOUNT, &why) ||
        !file.writeat(screenfield::generation, even, sizeof even, &why))
      return lose("cannot be written (" + why + ")");
    generation += 2;
  }

  // Slot k once, then the count that makes it visible.
  void putframe(int k) override {
    if (lost) return;
    const std::size_t slot = slotat(k);
    std::uint8_t stamp[8] = {};
    std::uint8_t palettebytes[SCREENPALETTEBYTES];
    encodepalette(palette(), palettebytes);
    std::uint8_t count[4];
    putle32(count, static_cast<std::uint32_t>(k + 1));
    std::string why;
    bool written = file.writeat(slot + screenfield::slotstamp, stamp, sizeof stamp, &why) &&
                   file.writeat(slot + screenfield::slotpalette, palettebytes, sizeof palettebytes, &why) &&
                   file.writeat(slot + screenfield::slotpixels, pixels(), SCREENPIXELCOUNT, &why);
    putle64(stamp, run);
    written = written && file.writeat(slot + screenfield::slotstamp, stamp, sizeof stamp, &why) &&
              file.writeat(screenfield::finishedframes, count, sizeof count, &why);
    if (!written) lose("cannot be written (" + why + ")");
  }

  // Said once; the run goes on in its own memory and never touches the
  // file again.
  void lose(const std::string& what) {
    lost = true;
    file.close();
    std::fprintf(stderr, "%s: screen file %s %s; the run goes on without it\n", program.c_str(),
                 path.c_str(), what.c_str());
  }

  screenfilehandle file;
  std::string path;
  std::string program;
  std::uint32_t state = SCREENDRAWING;
  std::uint64_t generation;  // even: the last whole copy in the file
  std::uint64_t run;
  bool lost = false;
};

}  // namespace

std::unique_ptr<sharedscreen> makesharedscreen(const std::string& path, std::string* why,
                                              const sharedscreenoptions& options) {
  screenfilehandle file;
  bool created = false;
  if (!file.openwriter(path, &created, why)) return nullptr;
  // Only an empty file or a screen file may be taken; anything else stays
  // untouched.
  const std::uint64_t oldsize = file.size().value_or(0);
  std::array<std::uint8_t, SCREENHEADERSIZE> old{};
  const auto got = file.readat(0, old.data(), old.size(), why);
  if (!got) {
    giveup(file, path, created, oldsize);
    return nullptr;
  }
  const bool screen = hasscreenmagic(old.data(), *got);
  if (oldsize > 0 && !screen) {
    *why = "not a zoomqt screen file (left as it was)";
    return nullptr;
  }
  // The generation goes on from a screen already in the file (its word is
  // at the same place in every version), so that a reader watching the
  // file across two writers never sees it go back.
  // A count near its end starts again (run 0 would mark every slot as
  // being written).
  const std::uint64_t carried =
      screen && *got >= screenfield::generation + 8 ? getle64(old.data() + screenfield::generation) : 0;
  const std::uint64_t start = carried < (std::uint64_t{1} << 62) ? (carried | 1) + 1 : 2;
  // Reserve the blocks now, so that a full disk is a failure here and not
  // in the middle of the run.
  const bool reserved = options.space != nullptr ? options.space->reserve(file, SCREENFILESIZE, why)
                                                 : file.reserve(SCREENFILESIZE, why);
  if (!reserved) {
    giveup(file, path, created, oldsize);
    return nullptr;
  }
  auto store = std::make_unique<screenfilewriter>(std::move(file), path, options, start);
  if (store->start(why)) return store;
  store->abandon(created, oldsize);
  return nullptr;
}

}  // namespace zoomqt
