// The seam under every file the system writes: the run's three output files,
// their commit journal, and every export and screenshot of the tools. The
// system form calls the operating system; a test form can fail any single
// call, or leave no links or modes, or stop at any step. Each call answers
// false (or nullptr) with errno set on failure.
//
// The seam only does what it is asked, one call at a time; the order of the
// calls, the names of the temporary files and who keeps what are decided
// above it (files/outputfile.h, files/outputcommit.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zoomqt {

// Where the bytes for a name go.
struct outputtarget {
  enum class kind {
    absent,   // nothing there yet: a new file is put in place
    regular,  // a regular file, replaced whole
    inplace,  // a device, FIFO or the like: written through the name
  };
  kind what = kind::absent;
  std::string path;  // the name with every link followed: the file replaced
  // Of the regular file replaced: its permission bits and its owner.
  unsigned mode = 0, owner = 0, group = 0;
  // Of the directory that holds path.
  unsigned directoryowner = 0, directorygroup = 0;
};

// What a try for a directory's commit lock found.
enum class lockstate {
  held,         // taken: this program holds it until it lets it go
  busy,         // another program (or another lock of this one) holds it
  unsupported,  // the file system keeps no such locks here
};

// Whether the program that created a temporary file still claims it.
enum class claimstate { claimed, unclaimed, unknown };

// A lock or a claim this program holds; NOTOKEN for none.
using filetoken = std::intptr_t;
inline constexpr filetoken NOTOKEN = -1;

// The effective user where the file system keeps no owners (Windows).
inline constexpr unsigned NOOWNERS = ~0u;

class filesystem {
 public:
  virtual ~filesystem() = default;
  // Follows the name's links and says what is there. Fails (EISDIR,
  // EACCES, ...) when the name cannot take the file at all; a regular file
  // that could not be opened for writing is refused too.
  virtual bool examine(const std::string& name, outputtarget& target) = 0;
  // The name with every link followed (the path examine would give), for a
  // name that need not be writable.
  virtual bool resolve(const std::string& name, std::string* path) = 0;
  // A new, empty file at exactly path, open for writing bytes: created
  // exclusively (EEXIST when the name is taken, by a link too), never
  // through a link, with the permission bits fopen gives (0666 less the
  // umask).
  virtual std::FILE* create(const std::string& path) = 0;
  // The permission bits, and the owner, of a file this program created.
  // Either may fail where the file system keeps no modes or owners.
  virtual bool setmode(std::FILE* f, unsigned mode) = 0;
  virtual bool setowner(std::FILE* f, unsigned owner, unsigned group) = 0;
  // The user the program acts as; NOOWNERS where files have no owners.
  virtual unsigned effectiveuser() = 0;
  // The owner of the file at path itself (a link's own); NOOWNERS where
  // files have no owners.
  virtual bool ownerof(const std::string& path, unsigned* owner) = 0;
  // The name itself opened with mode "wb": for targets written in place.
  virtual std::FILE* open(const std::string& name) = 0;
  virtual bool write(std::FILE* f, const void* data, std::size_t size) = 0;
  // Everything written so far on the disk (buffers flushed, then fsync).
  virtual bool flush(std::FILE* f) = 0;
  virtual bool close(std::FILE* f) = 0;
  // The whole regular file at path.
  virtual bool read(const std::string& path, std::vector<unsigned char>& bytes) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // A second name, to, for the file at from: a hard link. Fails with EEXIST
  // when to is taken, and (EPERM, ENOSYS, ...) where there are no links.
  virtual bool link(const std::string& from, const std::string& to) = 0;
  // Puts the file at from under the name to, only if nothing has that name
  // (else fails with EEXIST); from is gone afterwards.
  virtual bool placenew(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  // The directory that holds path flushed to disk, so renames in it last.
  virtual bool syncdirectory(const std::string& path) = 0;
  // The names in directory dir, without "." and "..".
  virtual bool list(const std::string& dir, std::vector<std::string>& names) = 0;
  // Tries, without waiting, for the commit lock of directory dir: one
  // holder at a time among all programs (and among this program's own
  // locks). A lock goes when it is let go or its program ends, however.
  virtual lockstate lock(const std::string& dir, filetoken* token) = 0;
  virtual void unlock(filetoken token) = 0;
  // A claim on the file this program created and writes through f, held
  // until unclaim or the end of the program, however it ends: the sign for
  // other programs that the file's writer is alive. NOTOKEN where the file
  // system keeps no claims.
  virtual filetoken claim(std::FILE* f) = 0;
  virtual void unclaim(filetoken token) = 0;
  // Whether a live program claims the file at path; unknown where that
  // cannot be told (no claims here, or the file cannot be opened).
  virtual claimstate claimed(const std::string& path) = 0;
};

// The operating system's files.
filesystem& stdiofilesystem();

// The directory part of a path ("." for a bare name).
std::string directoryof(const std::string& path);

// The last part of a path: the name within its directory.
std::string basenameof(const std::string& path);

// A fresh random suffix for temporary names: 16 hexadecimal digits.
std::string randomsuffix();

}  // namespace zoomqt
