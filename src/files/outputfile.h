// The file layer of the coding stage. Each output file is written through
// stdio into a new temporary file beside its target; only when every file
// of the set is complete, on disk and closed are they renamed over their
// names, all of them or none (commitoutputs). Until then a name shows the
// file it had before, or none. A name that is, or leads to, a device or
// FIFO is written in place.
//
// The coder hands over its bytes one at a time with putbyte, which only
// stores the byte in the file's own buffer: that buffer goes to the file
// layer in one write whenever it is full, before a direct write, and when
// the file is finished.
//
// Every step is checked: the first failure ends the run with an outputerror
// that names the file and the system's reason, nothing is written through a
// stream that failed to open, and the temporary files are removed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "files/outputerror.h"

namespace zoomqt {

// The temporary files of a set of outputs that are on the disk and not yet
// in place: what a run cut short by a signal removes. A commit holds the
// lock from its first rename to its last directory flush, so whoever takes
// the lock finds either every earlier file in place or every new one.
class pendingoutputs {
 public:
  void add(const std::string& path);
  void drop(const std::string& path);
  // Removes every pending file from the disk; the caller holds lock.
  void removeall();
  std::recursive_mutex lock;

 private:
  std::vector<std::string> paths;
};

// Bytes a file gathers from putbyte before they go to the file layer.
inline constexpr std::size_t OUTPUTBUFFER = 16384;

// One output file. Discarded on destruction if not yet in place: that only
// happens when the run is already ending with an error.
class outputfile {
 public:
  outputfile() = default;
  outputfile(const outputfile&) = delete;
  outputfile& operator=(const outputfile&) = delete;
  ~outputfile() { discard(); }

  // Finds where name's bytes go and opens a new temporary file there (or,
  // for a device or FIFO, the name itself). pending, if given, learns the
  // temporary file's name.
  void open(filesystem& fs, const char* name, pendingoutputs* pending = nullptr);
  // A new temporary file in the directory of where, whatever is at where:
  // for a file that is then given a name of its own (placenew).
  void opennew(filesystem& fs, const std::string& where);
  void write(const void* data, std::size_t size);
  void putbyte(unsigned char byte) {
    if (used == buffer.size()) passon();
    buffer[used++] = byte;
  }
  // The n (0 to 8) highest bytes of bytes, the highest first, handed over as
  // n calls of putbyte would. All eight are stored where there is room, so
  // that how many count is the only thing that varies.
  void putbytes(std::uint64_t bytes, unsigned n) {
    if (buffer.size() - used < 8) {
      for (unsigned i = 0; i < n; ++i) putbyte(static_cast<unsigned char>(bytes >> (56 - 8 * i)));
      return;
    }
    for (unsigned i = 0; i < 8; ++i) buffer[used + i] = static_cast<unsigned char>(bytes >> (56 - 8 * i));
    used += n;
  }
  // All bytes on the disk and the file closed; the name still shows the
  // file it had before until the file is committed.
  void finish();
  // finish, then this one file put in place.
  void close();
  // Closes without a check and removes the temporary file: the name keeps
  // what it had.
  void discard() noexcept;
  // The caller has given the temporary file its name: nothing to remove.
  void forget() { temp.clear(); }

  bool isopen() const { return file != nullptr; }
  const std::string& name() const { return filename; }
  const std::string& temporary() const { return temp; }

 private:
  friend class commitsequence;
  [[noreturn]] void fail();
  void passon();  // the buffer to the file layer, in one write
  filesystem* fs = nullptr;
  std::FILE* file = nullptr;
  std::string filename;
  outputtarget target;
  std::string temp;  // empty once in place, or when written in place
  pendingoutputs* pending = nullptr;
  std::array<unsigned char, OUTPUTBUFFER> buffer{};
  std::size_t used = 0;
};

// Puts the finished files in place of their names: each temporary file
// renamed over its target, then each directory flushed. If any step fails,
// the files already renamed are put back as they were (the earlier file of
// each name is kept under a second name until the end) and every temporary
// file is removed; throws outputerror naming the file. Files written in
// place, or never opened, take no part.
void commitoutputs(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending = nullptr);

}  // namespace zoomqt
