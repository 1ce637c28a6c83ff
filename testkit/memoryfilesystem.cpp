// The file system in memory: each open file a memory stream, the directory
// a map of names to bytes, and the one failure asked for, answered with EIO.
#include "testkit/memoryfilesystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace zoomqt::testkit {

namespace {

// Keeps a directory as a map from names to shared nodes, so a rename or link moves or adds a name
// without touching bytes. Writes go to a memory stream and reach the node when it is flushed or
// closed. A flush also sets the node's durable bytes, while syncdirectory copies the names to
// synced and empties the list of changes since. With recording on, changed snapshots both views,
// from which powerlost builds the possible disks. One recursive guard covers this state, and
// helpers such as find, start and changed expect it to be held.
constexpr std::size_t NAMELIMIT = 255;  // bytes in one name, as on most file systems

bool toolong(const std::string& path) { return basenameof(path).size() > NAMELIMIT; }

}  // namespace

// The tags are tried in order, so ".part-" decides when a path holds both, and the cut is at its
// last occurrence. A path with neither tag comes back whole.
std::string outputnameof(const std::string& path) {
  for (const char* tag : {".part-", ".old-"}) {
    const auto at = path.rfind(tag);
    if (at != std::string::npos) return path.substr(0, at);
  }
  return path;
}

memoryfilesystem::memoryfilesystem(const diskimage& image) {
  for (const auto& [name, bytes] : image) put(name, bytes);
}

// Streams still open are closed before their buffers are freed, because fclose on a memory stream
// may still write to the buffer.
memoryfilesystem::~memoryfilesystem() {
  for (auto& [f, file] : files) {
    std::fclose(f);
    std::free(file->buffer);
  }
}

bool memoryfilesystem::failing(std::unique_lock<std::recursive_mutex>& held, const std::string& path,
                               failpoint::call what) {
  const std::string name = outputnameof(path);
  // write has already counted itself, so its first call after an opening gives 1 - 1 = 0. The
  // other kinds are counted here, under keys made of the name and the kind's number, even while no
  // failpoint is set.
  const long index = what == failpoint::call::write ? writes[name] - 1 : calls[name + "#" + std::to_string(static_cast<int>(what))]++;
  if (!failure || failure->file != name || failure->what != what || failure->index != index) return false;
  // The failpoint is taken apart and cleared before first runs, so calls that first makes cannot
  // set it off again.
  const std::function<void()> first = std::move(failure->first);
  const bool fails = failure->fails;
  failure.reset();
  if (first) {
    // This releases one level of a recursive mutex, so the caller must hold it exactly once for
    // other threads to get in. The directory may have changed by the time it is locked again,
    // which is why callers look names up in disk after failing returns.
    held.unlock();
    first();
    held.lock();
  }
  if (!fails) return false;
  errno = EIO;
  return true;
}

void memoryfilesystem::arm(failpoint fail) {
  const std::lock_guard held(guard);
  failure = std::move(fail);
  // Most kinds count from the moment of arming, but writes count from the file's last opening:
  // after two writes, index 2 means the next one.
  calls.clear();
}

std::shared_ptr<memoryfilesystem::node> memoryfilesystem::newnode() {
  auto file = std::make_shared<node>();
  file->id = ++nodes;
  return file;
}

void memoryfilesystem::renamed(const std::string& unbind, const std::string& bind, int file) {
  unsynced.push_back({unbind, bind, file});
}

// Must run after a change is complete, since it copies the state as it stands. Bytes are copied
// rather than nodes shared, because later writes would otherwise alter earlier snapshots.
void memoryfilesystem::changed() {
  if (!recording) return;
  diskimage now;
  for (const auto& [name, file] : disk) now[name] = file->bytes;
  killed.push_back(std::move(now));
  powerpoint p;
  for (const auto& [name, file] : synced) p.synced[name] = file->id;
  p.since = unsynced;
  for (const auto& [name, file] : disk) p.durable[file->id] = file->durable;
  // A file removed or replaced since the last directory flush is found in synced but may be gone
  // from disk, so both maps are walked.
  for (const auto& [name, file] : synced) p.durable[file->id] = file->durable;
  points.push_back(std::move(p));
}

std::vector<diskimage> memoryfilesystem::powerlost() const {
  const std::lock_guard held(guard);
  std::set<diskimage> images;
  for (const powerpoint& p : points) {
    // Taking at most 16 changes bounds a moment at 65536 subsets. They are the newest: with 20
    // changes, i = 0 is since[4].
    const std::size_t n = std::min<std::size_t>(p.since.size(), 16);
    // Each bit picks one change, applied in order. After creating A and renaming it to B, subset 0
    // leaves neither name, 1 leaves A, and 2 and 3 both leave B; the set merges equal disks.
    for (unsigned long subset = 0; subset < (1ul << n); ++subset) {
      std::map<std::string, int> names = p.synced;
      for (std::size_t i = 0; i < n; ++i) {
        if ((subset >> i & 1) == 0) continue;
        const namechange& c = p.since[p.since.size() - n + i];
        if (!c.unbind.empty()) names.erase(c.unbind);
        if (!c.bind.empty()) names[c.bind] = c.file;
      }
      diskimage image;
      for (const auto& [name, id] : names) {
        const auto bytes = p.durable.find(id);
        image[name] = bytes == p.durable.end() ? std::vector<unsigned char>{} : bytes->second;
      }
      images.insert(std::move(image));
    }
  }
  return {images.begin(), images.end()};
}

// The pointer belongs to files and is valid until close erases the entry. An unknown stream is
// counted as stray and gives null, which callers answer with EBADF or NOTOKEN.
memoryfilesystem::openfile* memoryfilesystem::find(std::FILE* f) {
  const auto it = files.find(f);
  if (it == files.end()) {
    ++strayCalls;
    return nullptr;
  }
  return it->second.get();
}

bool memoryfilesystem::examine(const std::string& name, outputtarget& target) {
  const std::lock_guard held(guard);
  if (directories.count(name) != 0) return errno = EISDIR, false;
  target = {};
  target.path = name;
  target.directoryowner = directoryowner;
  target.directorygroup = directorygroup;
  const auto it = disk.find(name);
  // A free name is a success, with target.what left at its default and the directory's owner and
  // group already filled in.
  if (it == disk.end()) return true;
  target.what = outputtarget::kind::regular;
  target.mode = it->second->mode;
  target.owner = it->second->owner;
  target.group = it->second->group;
  return true;
}

bool memoryfilesystem::resolve(const std::string& name, std::string* path) {
  *path = name;
  return true;
}

// The stream keeps the addresses of buffer and size and updates them on flush and close, so the
// openfile lives on the heap, where moving its pointer into files does not move it. Resetting the
// counters makes write indexes start from 0 for this opening.
std::FILE* memoryfilesystem::start(const std::string& name, const std::shared_ptr<node>& file) {
  openorder.push_back(name);
  writes[name] = 0;
  written[name] = 0;
  auto open = std::make_unique<openfile>();
  open->name = name;
  open->file = file;
  std::FILE* f = open_memstream(&open->buffer, &open->size);
  files.emplace(f, std::move(open));
  return f;
}

// Refuses a name already taken by a file or directory. The new name is logged as unsynced with no
// durable bytes, so a power loss before a flush can leave it empty or absent.
std::FILE* memoryfilesystem::create(const std::string& path) {
  std::unique_lock held(guard);
  if (failing(held, path, failpoint::call::open)) {
    openorder.push_back(outputnameof(path));
    return nullptr;
  }
  if (toolong(path)) return errno = ENAMETOOLONG, nullptr;
  if (disk.count(path) != 0 || directories.count(path) != 0) return errno = EEXIST, nullptr;
  auto file = newnode();
  file->owner = user;
  file->group = directorygroup;
  disk[path] = file;
  renamed("", path, file->id);
  changed();
  return start(outputnameof(path), file);
}

std::FILE* memoryfilesystem::open(const std::string& name) {
  std::unique_lock held(guard);
  if (failing(held, name, failpoint::call::open)) {
    openorder.push_back(name);
    return nullptr;
  }
  auto& file = disk[name];
  if (!file) file = newnode();
  // Truncation shows at once under every name linked to this node, but durable keeps the earlier
  // bytes until a flush.
  file->bytes.clear();
  return start(name, file);
}

bool memoryfilesystem::setmode(std::FILE* f, unsigned mode) {
  const std::lock_guard held(guard);
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  if (!modes) return errno = ENOSYS, false;
  file->file->mode = mode;
  return true;
}

bool memoryfilesystem::setowner(std::FILE* f, unsigned owner, unsigned group) {
  const std::lock_guard held(guard);
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  if (!modes || user != 0) return errno = EPERM, false;
  file->file->owner = owner;
  file->file->group = group;
  return true;
}

bool memoryfilesystem::ownerof(const std::string& path, unsigned* owner) {
  const std::lock_guard held(guard);
  const auto it = disk.find(path);
  if (it != disk.end()) {
    *owner = it->second->owner;
    return true;
  }
  if (path != ".") return errno = ENOENT, false;
  *owner = directoryowner;  // the one directory
  return true;
}

bool memoryfilesystem::write(std::FILE* f, const void* data, std::size_t size) {
  std::unique_lock held(guard);
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  // Counted before failing, which derives the call's index from it. A write that fails there is in
  // writes but not in written.
  ++writes[file->name];
  if (failing(held, file->name, failpoint::call::write)) return false;
  written[file->name] += size;
  return std::fwrite(data, 1, size, f) == size;
}

bool memoryfilesystem::flush(std::FILE* f) {
  std::unique_lock held(guard);
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  if (failing(held, file->name, failpoint::call::flush)) return false;
  // Without this, buffer and size could lag behind what was written, and the copies below would
  // miss the latest bytes.
  std::fflush(f);
  file->file->bytes.assign(file->buffer, file->buffer + file->size);
  file->file->durable = file->file->bytes;
  changed();
  return true;
}

// The bytes become visible under the file's names, but durable is left alone, so closing without a
// flush does not make them outlast a power loss.
bool memoryfilesystem::close(std::FILE* f) {
  std::unique_lock held(guard);
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  closeorder.push_back(file->name);
  std::fclose(f);
  const std::string name = file->name;
  file->file->bytes.assign(file->buffer, file->buffer + file->size);
  std::free(file->buffer);
  files.erase(f);  // file is gone from here on
  changed();
  // Tested last, so a close reported as failed has still kept the bytes and dropped the stream;
  // closing it again would count as a stray call. The name was copied because the erase destroyed
  // file.
  return !failing(held, name, failpoint::call::close);
}

bool memoryfilesystem::read(const std::string& path, std::vector<unsigned char>& bytes) {
  std::unique_lock held(guard);
  if (failing(held, path, failpoint::call::read)) return false;
  const auto it = disk.find(path);
  if (it == disk.end()) return errno = ENOENT, false;
  bytes = it->second->bytes;
  return true;
}

// Replaces whatever to named. The failpoint is looked up under to, the output file's final name,
// whereas link uses from, the earlier file being kept.
bool memoryfilesystem::rename(const std::string& from, const std::string& to) {
  std::unique_lock held(guard);
  if (failing(held, to, failpoint::call::rename)) return false;
  if (toolong(to)) return errno = ENAMETOOLONG, false;
  const auto it = disk.find(from);
  if (it == disk.end()) return errno = ENOENT, false;
  const std::shared_ptr<node> file = it->second;
  disk.erase(it);
  disk[to] = file;
  renamed(from, to, file->id);
  changed();
  return true;
}

bool memoryfilesystem::link(const std::string& from, const std::string& to) {
  std::unique_lock held(guard);
  if (failing(held, from, failpoint::call::keep)) return false;
  if (!links) return errno = EPERM, false;
  if (toolong(to)) return errno = ENAMETOOLONG, false;
  const auto it = disk.find(from);
  if (it == disk.end()) return errno = ENOENT, false;
  if (disk.count(to) != 0) return errno = EEXIST, false;
  // Both names now share one node, so later changes to bytes, mode or owner show under either.
  disk[to] = it->second;
  renamed("", to, it->second->id);
  changed();
  return true;
}

bool memoryfilesystem::placenew(const std::string& from, const std::string& to) {
  {
    // The lock ends with this scope, before rename, so that a failpoint's first can run there with
    // the guard fully released.
    const std::lock_guard held(guard);
    if (disk.count(to) != 0) return errno = EEXIST, false;
  }
  return rename(from, to);
}

bool memoryfilesystem::remove(const std::string& path) {
  std::unique_lock held(guard);
  if (failing(held, path, failpoint::call::remove)) return false;
  const auto it = disk.find(path);
  if (it == disk.end()) return errno = ENOENT, false;
  renamed(path, "", it->second->id);
  disk.erase(it);
  changed();
  return true;
}

bool memoryfilesystem::syncdirectory(const std::string& path) {
  std::unique_lock held(guard);
  if (failing(held, path, failpoint::call::syncdirectory)) return false;
  // This copies names but shares nodes: a file whose name is now durable still comes back with
  // only the bytes of its last flush. The whole map is taken, whatever path was given.
  synced = disk;
  unsynced.clear();
  changed();
  return true;
}

bool memoryfilesystem::list(const std::string& dir, std::vector<std::string>& names) {
  const std::lock_guard held(guard);
  names.clear();
  for (const auto& entry : disk)
    if (directoryof(entry.first) == dir) names.push_back(basenameof(entry.first));
  return true;
}

// Does not wait: a directory already locked gives busy, even to the same program, and leaves token
// unchanged. That is how holdlock comes to return NOTOKEN when the lock is taken.
lockstate memoryfilesystem::lock(const std::string& dir, filetoken* token) {
  const std::lock_guard held(guard);
  for (const auto& entry : locks)
    if (entry.second == dir) {
      ++busylocks;
      return lockstate::busy;
    }
  *token = nexttoken++;
  locks[*token] = dir;
  return lockstate::held;
}

void memoryfilesystem::unlock(filetoken token) {
  const std::lock_guard held(guard);
  locks.erase(token);
}

filetoken memoryfilesystem::holdlock() {
  filetoken token = NOTOKEN;
  lock(".", &token);
  return token;
}

filetoken memoryfilesystem::claim(std::FILE* f) {
  const std::lock_guard held(guard);
  openfile* file = find(f);
  if (file == nullptr) return NOTOKEN;
  // The claim sits on the node, not the name, so it follows a rename and lasts beyond the stream's
  // close until unclaim. Its token comes from the same counter as the lock tokens, so the two
  // kinds do not collide.
  file->file->claimed = true;
  claims[nexttoken] = file->file;
  return nexttoken++;
}

void memoryfilesystem::unclaim(filetoken token) {
  const std::lock_guard held(guard);
  const auto it = claims.find(token);
  if (it == claims.end()) return;
  it->second->claimed = false;
  claims.erase(it);
}

claimstate memoryfilesystem::claimed(const std::string& path) {
  const std::lock_guard held(guard);
  const auto it = disk.find(path);
  if (it == disk.end()) return claimstate::unknown;
  return it->second->claimed ? claimstate::claimed : claimstate::unclaimed;
}

std::vector<unsigned char> memoryfilesystem::contents(const std::string& name) const {
  const std::lock_guard held(guard);
  const auto it = disk.find(name);
  return it == disk.end() ? std::vector<unsigned char>{} : it->second->bytes;
}

// Filling durable and synced as well makes the file outlast a power loss without a flush. Nothing
// is recorded, and a file already under the name is replaced by a new node rather than rewritten.
void memoryfilesystem::put(const std::string& name, std::vector<unsigned char> bytes, unsigned owner, unsigned mode) {
  const std::lock_guard held(guard);
  auto file = newnode();
  file->bytes = std::move(bytes);
  file->durable = file->bytes;
  file->owner = owner;
  file->group = directorygroup;
  file->mode = mode;
  disk[name] = file;
  synced[name] = file;
}

memoryfilesystem::attributes memoryfilesystem::attributesof(const std::string& name) const {
  const std::lock_guard held(guard);
  const auto it = disk.find(name);
  if (it == disk.end()) return {};
  return {it->second->mode, it->second->owner, it->second->group};
}

std::vector<std::string> memoryfilesystem::names() const {
  const std::lock_guard held(guard);
  std::vector<std::string> all;
  for (const auto& entry : disk) all.push_back(entry.first);
  return all;
}

// Zero means either no opening or no writes since the last one; opened tells them apart.
long memoryfilesystem::writecount(const std::string& name) const {
  const std::lock_guard held(guard);
  const auto it = writes.find(name);
  return it == writes.end() ? 0 : it->second;
}

std::size_t memoryfilesystem::writtenbytes(const std::string& name) const {
  const std::lock_guard held(guard);
  const auto it = written.find(name);
  return it == written.end() ? 0 : it->second;
}

}  // namespace zoomqt::testkit
