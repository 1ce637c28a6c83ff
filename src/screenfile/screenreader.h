// The shared screen's reader side: reads a screen file with pread, takes no
// lock and writes nothing but the request word, so a watcher can neither
// stop nor slow the writer, and a file cut short under it makes a reason,
// never a fault.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "screenfile/screenfileio.h"
#include "screenfile/sharedscreen.h"

namespace zoomqt {

// One copy of a screen as it stood.
struct screensnapshot {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(SCREENPIXELCOUNT, 0);
  std::array<rgb, 256> palette{};
  std::uint32_t state = SCREENSETTINGUP;
  std::int32_t writerpid = 0;
  std::uint64_t generation = 0;
};

class screenreader {
 public:
  // Opens the file if it is a screen file of this format; otherwise answers
  // false with the reason in *why. A file still empty, or without its magic
  // yet, is reported as "not a zoomqt screen file": a caller waiting for a
  // writer to set it up may ask again. A screen file shorter than its
  // format is reported with a reason that starts "cut short".
  bool open(const std::string& path, std::string* why);
  bool isopen() const { return file.isopen(); }

  // Once a read has failed (the file cut short under the reader, or found
  // damaged) every later question answers false or the last value known,
  // and failure() says why; "cut short" starts the reason of a file that
  // became too short.
  bool failed() const { return !problem.empty(); }
  const std::string& failure() const { return problem; }

  std::uint64_t generation() const;
  std::uint32_t state() const;
  // Whether the file's writer is still there, a paused one included: the
  // writer holds its lock on the file for its whole life (sharedscreen.h),
  // and a reader asks about it without taking it. Where the system cannot
  // say, a writer that has not marked the file ended and whose process
  // still exists counts as there. Once the answer is no, nothing in the
  // file moves unless a new writer takes it over.
  bool writerpresent() const;
  // Copies the live screen. Answers true when the copy is whole: the
  // generation was the same even number before and after, so no
  // publication moved under it. False when it moved (the next copy catches
  // up) or when the reader has failed.
  bool snapshot(screensnapshot& out) const;

  // How many frame-end screens the file holds so far, 0..44.
  int finishedframes() const;
  // The screen as it stood at the end of frame k (0..43); false when that
  // frame has not finished yet, its slot moved during the copy, or the
  // reader has failed.
  bool framesnapshot(int k, screensnapshot& out) const;

  // Writes the request word for the writer's pacer (PACERUN, PACEPAUSE,
  // PACEFULLSPEED). Takes no lock; false with the reason in *why.
  bool sendrequest(std::uint32_t request, std::string* why);
  std::uint32_t request() const;

 private:
  // Reads count bytes at offset or fails the reader.
  bool readall(std::uint64_t offset, void* into, std::size_t count) const;
  bool readheader(screenheader& h) const;
  void fail(std::string why) const;

  std::string path;
  screenfilehandle file;
  mutable std::string problem;
  mutable std::uint64_t lastgeneration = 0;
  mutable std::uint32_t laststate = SCREENSETTINGUP;
};

// The longest a reader of the live screen waits for a publication under way
// to end: each takes a moment, so a writer still in one after this long
// has stopped inside it (stopped by a signal, say).
inline constexpr std::chrono::milliseconds SCREENPUBLICATIONBOUND{10000};

// How a copy of the live screen came out.
enum class screencopy {
  whole,  // one publication, as it stood
  torn,   // may mix two publications or hold part of one; *why says why
  none,   // no copy at all: the file cannot be read; *why says why
};

// Reads the live screen of a screen file once. While the writer is in the
// middle of a publication the copy is taken again, for up to bound. A copy
// that is not whole once the writer is gone (it ended in the middle of a
// publication, killed) or after the bound is torn: out holds it all the
// same, and *why says "its writer ended in the middle of a publication" or
// "its writer stayed in the middle of a publication for 10 s".
screencopy readscreenfile(const std::string& path, screensnapshot& out, std::string* why,
                          std::chrono::milliseconds bound = SCREENPUBLICATIONBOUND);

// Whether a screen file is still to come at path, for a watcher to wait
// for: a writer creates the file, sizes it and then writes its header, so
// nothing there yet, an empty file or one whose magic is still zeros is
// pending. Anything else (a screen file, or a file a reader refuses) is for
// screenreader::open to take or refuse.
bool screenfilepending(const std::string& path);

}  // namespace zoomqt
