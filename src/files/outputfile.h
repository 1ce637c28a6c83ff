// The file layer of the coding stage and the exports. Each output file is
// written through stdio into a new temporary file beside its target; only
// when every file of the set is complete, on disk and closed are they put in
// place of their names, all of them or none (files/outputcommit.h). Until
// then a name shows the file it had before, or none. A name that is, or
// leads to, a device or FIFO is written in place.
//
// A temporary file is named after its target: the target's name, ".part-"
// and 16 random hexadecimal digits, created exclusively (never through a
// link). Where that name would be longer than the file system allows, the
// target's name is cut (at a character's boundary) so that the temporary's
// name is no longer than the target's own. Its writer holds a claim on it
// from its creation, made under the directory's commit lock, to the end of
// its commit: whoever finds a temporary file nobody claims knows that its
// writer is gone.
//
// What a new file keeps of the one it replaces: the permission bits, only
// from a file the running user owns; run as root, the owner and group and
// the permission bits of a file that the directory's owner owns, and
// otherwise the directory's owner and group, so that the directory's owner
// can replace the file again. Anything else gets what fopen gives (0666
// less the umask, the running user), never a planted file's mode. Where the
// file system keeps no modes or owners (vfat), the new file goes without.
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
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "files/outputerror.h"

namespace zoomqt {

// The temporary files of a set of outputs that are on the disk and not yet
// in place, and what a program that is asked to stop needs of its commits.
// A commit holds lock from its first step to its last, so whoever takes the
// lock finds either every earlier file in place or every new one.
class pendingoutputs {
 public:
  // A path is added before its file is created, by a caller that holds lock.
  void add(const std::string& path);
  void drop(const std::string& path);
  // Removes every pending file from the disk; the caller holds lock.
  void removeall();
  std::recursive_mutex lock;
  // The signal that asks the program to end, once one has come: set before
  // lock is taken to end the program. A commit that finds it set before its
  // journal is on the disk backs out; one that finds it later finishes.
  std::atomic<int> stopping{0};
  // Told, in the thread that adds or drops a path, when the set comes to
  // hold a path (true) and when it holds none again (false).
  std::function<void(bool)> holding;
  // Told once, with the directory, when a wait for a directory's commit
  // lock has lasted waitnotice.
  std::function<void(const std::string& dir)> waiting;
  std::chrono::milliseconds waitnotice{2000};
  // For a commit that backed out because the program is asked to stop: lets
  // lock go and waits for the stop to end the program.
  [[noreturn]] void awaitstop();

 private:
  std::vector<std::string> paths;
};

// Bytes a file gathers from putbyte before they go to the file layer.
inline constexpr std::size_t OUTPUTBUFFER = 16384;

// What a new file at target keeps of the file it replaces, for the user
// user (see above).
struct keptattributes {
  bool mode = false;
  unsigned modebits = 0;
  bool owner = false;
  unsigned uid = 0, gid = 0;
};
keptattributes attributesfor(const outputtarget& target, unsigned user);

// The name of a new temporary file for path: tag (".part-", ".old-") and a
// fresh suffix after path's name, that name cut when shortened is asked for.
std::string temporaryname(const std::string& path, const std::string& tag, bool shortened);

// A new file created under temporaryname(path, tag, ...) with what target
// keeps; its name in *made. The name is cut when the full one is too long.
// pending, if given, learns the name before the file exists. Answers
// nullptr with errno set, leaving nothing behind.
std::FILE* createtemporary(filesystem& fs, const outputtarget& target, const std::string& tag, std::string* made,
                           pendingoutputs* pending = nullptr);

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
  void opennew(filesystem& fs, const std::string& where, pendingoutputs* pending = nullptr);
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
  void forget();

  bool isopen() const { return file != nullptr; }
  const std::string& name() const { return filename; }
  const std::string& temporary() const { return temp; }
  const outputtarget& where() const { return target; }

 private:
  friend class commitsequence;
  [[noreturn]] void fail();
  void passon();  // the buffer to the file layer, in one write
  void opentemporary();
  filesystem* fs = nullptr;
  std::FILE* file = nullptr;
  std::string filename;
  outputtarget target;
  std::string temp;  // empty once in place, or when written in place
  filetoken claim = NOTOKEN;
  pendingoutputs* pending = nullptr;
  std::array<unsigned char, OUTPUTBUFFER> buffer{};
  std::size_t used = 0;
};

}  // namespace zoomqt
