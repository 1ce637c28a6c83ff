// An in-memory stand-in for the file system under the output files, with a
// failure on demand, a file system without links or modes on demand, and
// the disk as a crash would leave it after any step.
//
// One flat directory of names, each naming a file (two names may name the
// same file: a hard link). A file is there from its creation, holding its
// bytes from its close on; renames, links and removals act on the names as
// a disk would. What lasts a power loss is modelled too, as a careful
// program must assume: a file's bytes as of its last flush, the names as
// of the last directory flush, and any of the changes to names made since
// (each whole or not at all, independently of the others).
//
// A failpoint makes one call fail with EIO, once (or only marks the moment
// of that call): the index-th call (from 0) of one kind for one output file: the creation (open), a write, the
// flush, the close, keeping the earlier file (keep: a link), the rename, the
// directory flush, a removal, or a read. A temporary or second name counts
// as its output file's (ZOOMQT.005.part-... as ZOOMQT.005), the journal as
// itself, and a directory flush as the name it was asked for.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/outputfile.h"

namespace zoomqt::testkit {

struct failpoint {
  enum class call { open, write, flush, close, keep, rename, syncdirectory, remove, read };
  std::string file;
  call what = call::open;
  long index = 0;  // which call of that kind for that file
  // Called just before the call fails, with no lock of the file system
  // held: for a test that lets another run act at that moment.
  std::function<void()> first = {};
  // false: the call does not fail after first, which only marks the moment.
  bool fails = true;
};

// The names and bytes of a disk.
using diskimage = std::map<std::string, std::vector<unsigned char>>;

class memoryfilesystem final : public filesystem {
 public:
  explicit memoryfilesystem(std::optional<failpoint> fail = std::nullopt) : failure(std::move(fail)) {}
  // The disk as an image left it, every file on it for good.
  explicit memoryfilesystem(const diskimage& image);
  ~memoryfilesystem() override;

  bool examine(const std::string& name, outputtarget& target) override;
  bool resolve(const std::string& name, std::string* path) override;
  std::FILE* create(const std::string& path) override;
  bool setmode(std::FILE* f, unsigned mode) override;
  bool setowner(std::FILE* f, unsigned owner, unsigned group) override;
  unsigned effectiveuser() override { return user; }
  bool ownerof(const std::string& path, unsigned* owner) override;
  std::FILE* open(const std::string& name) override;
  bool write(std::FILE* f, const void* data, std::size_t size) override;
  bool flush(std::FILE* f) override;
  bool close(std::FILE* f) override;
  bool read(const std::string& path, std::vector<unsigned char>& bytes) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& from, const std::string& to) override;
  bool placenew(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool syncdirectory(const std::string& path) override;
  bool list(const std::string& dir, std::vector<std::string>& names) override;
  lockstate lock(const std::string& dir, filetoken* token) override;
  void unlock(filetoken token) override;
  filetoken claim(std::FILE* f) override;
  void unclaim(filetoken token) override;
  claimstate claimed(const std::string& path) override;

  // A failpoint from now on, in place of any other.
  void arm(failpoint fail);

  // The bytes under a name; empty if there is no such file.
  std::vector<unsigned char> contents(const std::string& name) const;
  // A file put there beforehand, as an earlier run would have left it, on
  // the disk for good.
  void put(const std::string& name, std::vector<unsigned char> bytes, unsigned owner = 1000, unsigned mode = 0644);
  struct attributes {
    unsigned mode = 0, owner = 0, group = 0;
  };
  attributes attributesof(const std::string& name) const;
  // Every name in the directory, sorted.
  std::vector<std::string> names() const;
  bool opened(const std::string& name) const { return writes.count(name) != 0; }
  long writecount(const std::string& name) const;
  // The bytes of all writes to the named file since it was last opened.
  std::size_t writtenbytes(const std::string& name) const;

  // A name that is a directory: it cannot take a file.
  std::set<std::string> directories;
  // Without hard links (link fails with EPERM), as on vfat.
  bool links = true;
  // Without modes or owners (setmode fails with ENOSYS, setowner with
  // EPERM), as on vfat under FUSE.
  bool modes = true;
  // The program's user, the directory's owner and group, and the group a
  // new file takes.
  unsigned user = 1000, directoryowner = 1000, directorygroup = 1000;
  // After every change from now on: the disk as a killed program leaves it
  // (every call done stays), and what a power loss may leave.
  bool recording = false;
  std::vector<diskimage> killed;
  // Every disk a power loss at any recorded moment may leave, each once.
  std::vector<diskimage> powerlost() const;
  // Calls that arrived with a stream no open had answered.
  int strayCalls = 0;
  // Tries for a directory lock that found it held by another.
  std::atomic<int> busylocks{0};
  // Another program's hold on the directory's lock, as a token.
  filetoken holdlock();
  std::vector<std::string> openorder, closeorder;

 private:
  struct node {
    std::vector<unsigned char> bytes, durable;
    unsigned mode = 0644, owner = 0, group = 0;
    bool claimed = false;
    int id = 0;
  };
  // A change to the names: one unbound and one bound to a file (either
  // empty when there is none).
  struct namechange {
    std::string unbind, bind;
    int file = 0;
  };
  // A moment a power loss may come: the names at the last directory flush,
  // the changes since, and what of each file lasts.
  struct powerpoint {
    std::map<std::string, int> synced;
    std::vector<namechange> since;
    std::map<int, std::vector<unsigned char>> durable;
  };
  std::shared_ptr<node> newnode();
  void renamed(const std::string& unbind, const std::string& bind, int file);
  struct openfile {
    std::string name;  // the output file's name
    std::shared_ptr<node> file;
    char* buffer = nullptr;
    std::size_t size = 0;
  };
  std::FILE* start(const std::string& name, const std::shared_ptr<node>& file);
  openfile* find(std::FILE* f);
  // Whether this call fails; runs the failpoint's first with the lock let go.
  bool failing(std::unique_lock<std::recursive_mutex>& held, const std::string& path, failpoint::call what);
  void changed();
  std::vector<namechange> unsynced;
  std::vector<powerpoint> points;
  int nodes = 0;

  mutable std::recursive_mutex guard;
  std::optional<failpoint> failure;
  std::map<std::string, long> calls;  // per file and kind
  std::map<std::FILE*, std::unique_ptr<openfile>> files;  // stable addresses for open_memstream
  std::map<std::string, std::shared_ptr<node>> disk, synced;
  std::map<std::string, long> writes;
  std::map<std::string, std::size_t> written;
  std::map<filetoken, std::string> locks;                // token: directory
  std::map<filetoken, std::shared_ptr<node>> claims;
  filetoken nexttoken = 1;
};

// The output file a path belongs to: its temporary and second names count
// as the file's.
std::string outputnameof(const std::string& path);

}  // namespace zoomqt::testkit
