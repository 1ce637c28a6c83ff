// Reading a shared screen.
#include "screenfile/screenreader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

namespace zoomqt {

namespace {

// 10000 ms as "10 s", 50 ms as "50 ms".
std::string durationtext(std::chrono::milliseconds d) {
  return d.count() % 1000 == 0 ? std::to_string(d.count() / 1000) + " s" : std::to_string(d.count()) + " ms";
}

std::string cutshort(std::uint64_t size) {
  return "cut short: the file has " + std::to_string(size) + " bytes, a screen file has " +
         std::to_string(SCREENFILESIZE);
}

}  // namespace

void screenreader::fail(std::string why) const {
  if (problem.empty()) problem = std::move(why);
}

bool screenreader::readall(std::uint64_t offset, void* into, std::size_t count) const {
  if (failed()) return false;
  std::string why;
  const auto got = file.readat(offset, into, count, &why);
  if (!got) fail(why);
  else if (*got != count) fail(cutshort(file.size().value_or(0)));
  return !failed();
}

bool screenreader::readheader(screenheader& h) const {
  std::array<std::uint8_t, SCREENHEADERSIZE> bytes;
  std::string why;
  if (!readall(0, bytes.data(), bytes.size())) return false;
  // Cut anywhere, even among frames not read now, the file is no longer
  // one the writer can keep.
  if (const std::uint64_t size = file.size().value_or(0); size < SCREENFILESIZE) {
    fail(cutshort(size));
    return false;
  }
  if (!decodeheader(bytes.data(), h, &why)) {
    fail(why);
    return false;
  }
  lastgeneration = h.generation;
  laststate = h.state;
  return true;
}

bool screenreader::open(const std::string& name, std::string* why) {
  screenfilehandle f;
  if (!f.openreader(name, false, why)) return false;
  std::array<std::uint8_t, SCREENHEADERSIZE> bytes{};
  const auto got = f.readat(0, bytes.data(), bytes.size(), why);
  if (!got) return false;
  if (!hasscreenmagic(bytes.data(), *got)) {
    *why = "not a zoomqt screen file";
    return false;
  }
  const std::uint64_t size = f.size().value_or(0);
  screenheader h;
  if (*got < screenfield::pixeloffset) {
    *why = cutshort(size);
    return false;
  }
  if (!decodeheader(bytes.data(), h, why)) {
    // The version is read before anything else; the rest of a header cut
    // short is zeros.
    if (*got < SCREENHEADERSIZE && getle32(bytes.data() + screenfield::version) == SCREENVERSION) *why = cutshort(size);
    return false;
  }
  if (size < SCREENFILESIZE) {
    *why = cutshort(size);
    return false;
  }
  file = std::move(f);
  path = name;
  problem.clear();
  lastgeneration = h.generation;
  laststate = h.state;
  return true;
}

std::uint64_t screenreader::generation() const {
  std::uint8_t word[8];
  if (readall(screenfield::generation, word, sizeof word)) lastgeneration = getle64(word);
  return lastgeneration;
}

std::uint32_t screenreader::state() const {
  std::uint8_t word[4];
  if (readall(screenfield::state, word, sizeof word)) laststate = getle32(word);
  return laststate;
}

bool screenreader::writerpresent() const {
  if (failed()) return false;
  if (const auto locked = file.writerlocked()) return *locked;
  screenheader h;
  return readheader(h) && h.state != SCREENENDED && processexists(h.writerpid);
}

bool screenreader::snapshot(screensnapshot& out) const {
  screenheader h;
  if (!readheader(h) || !readall(SCREENPIXELOFFSET, out.pixels.data(), out.pixels.size())) return false;
  out.state = h.state;
  out.writerpid = h.writerpid;
  out.palette = h.palette;
  out.generation = generation();
  return !failed() && out.generation == h.generation && h.generation % 2 == 0;
}

int screenreader::finishedframes() const {
  screenheader h;
  return readheader(h) ? static_cast<int>(h.finishedframes) : 0;
}

bool screenreader::framesnapshot(int k, screensnapshot& out) const {
  screenheader h;
  if (k < 0 || k >= FRAMECOUNT || !readheader(h) || k >= static_cast<int>(h.finishedframes)) return false;
  const std::size_t slot = slotat(k);
  std::uint8_t stamp[8];
  std::uint8_t palettebytes[SCREENPALETTEBYTES];
  if (!readall(slot + screenfield::slotstamp, stamp, sizeof stamp) || getle64(stamp) != h.run) return false;
  if (!readall(slot + screenfield::slotpalette, palettebytes, sizeof palettebytes) ||
      !readall(slot + screenfield::slotpixels, out.pixels.data(), out.pixels.size()))
    return false;
  std::string why;
  if (!decodepalette(palettebytes, out.palette.data(), &why)) {
    fail(why);
    return false;
  }
  // Whole when neither the slot nor the run moved meanwhile: a writer
  // taking the file over rewrites its slots under a new run.
  std::uint8_t run[8];
  if (!readall(slot + screenfield::slotstamp, stamp, sizeof stamp) ||
      !readall(screenfield::run, run, sizeof run) || getle64(stamp) != h.run || getle64(run) != h.run)
    return false;
  out.state = h.state;
  out.writerpid = h.writerpid;
  out.generation = h.generation;
  return true;
}

std::uint32_t screenreader::request() const {
  std::uint8_t word[4];
  return readall(screenfield::request, word, sizeof word) ? getle32(word) : PACERUN;
}

bool screenreader::sendrequest(std::uint32_t request, std::string* why) {
  if (failed()) {
    *why = problem;
    return false;
  }
  // A handle of its own for the one write, checked again: a request never
  // lengthens a file cut short, and never lands in a file that is not a
  // screen file of this format.
  screenfilehandle writer;
  if (!writer.openreader(path, true, why)) return false;
  std::array<std::uint8_t, SCREENHEADERSIZE> bytes{};
  const auto got = writer.readat(0, bytes.data(), bytes.size(), why);
  if (!got) return false;
  const std::uint64_t size = writer.size().value_or(0);
  screenheader h;
  if (*got < SCREENHEADERSIZE || size < SCREENFILESIZE) {
    *why = cutshort(size);
    return false;
  }
  if (!decodeheader(bytes.data(), h, why)) return false;
  std::uint8_t word[4];
  putle32(word, request);
  return writer.writeat(screenfield::request, word, sizeof word, why);
}

screencopy readscreenfile(const std::string& path, screensnapshot& out, std::string* why,
                          std::chrono::milliseconds bound) {
  screenreader reader;
  if (!reader.open(path, why)) return screencopy::none;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Asked before the copy: a writer gone then moved nothing during it, so
    // a copy that is not whole stays so (unless a new writer has taken the
    // file over since).
    const bool present = reader.writerpresent();
    if (reader.snapshot(out)) return screencopy::whole;
    if (reader.failed()) {
      *why = reader.failure();
      return screencopy::none;
    }
    if (!present && !reader.writerpresent()) {
      *why = "its writer ended in the middle of a publication";
      return screencopy::torn;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      *why = "its writer stayed in the middle of a publication for " + durationtext(bound);
      return screencopy::torn;
    }
    // A publication takes about a millisecond, and most of the writer's
    // points publish nothing.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

bool screenfilepending(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return error == std::errc::no_such_file_or_directory;
  if (status.type() != std::filesystem::file_type::regular) return false;
  // The magic through the reader's own file layer; what cannot be read
  // counts as zeros.
  std::array<std::uint8_t, sizeof SCREENMAGIC> magic{};
  screenfilehandle f;
  std::string why;
  if (f.openreader(path, false, &why)) f.readat(0, magic.data(), magic.size(), &why);
  return std::all_of(magic.begin(), magic.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace zoomqt
