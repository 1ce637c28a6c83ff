// Checked output files over the filesystem seam.
#include "files/outputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "files/outputcommit.h"

namespace zoomqt {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// A file system that keeps no modes or owners (vfat, some FUSE and network
// file systems) says so in one of these ways; the file then goes without.
bool keepsnone(int error) {
  return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

}  // namespace

void pendingoutputs::add(const std::string& path) {
  const std::lock_guard guard(lock);
  if (paths.empty() && holding) holding(true);
  paths.push_back(path);
}

void pendingoutputs::drop(const std::string& path) {
  const std::lock_guard guard(lock);
  const bool had = !paths.empty();
  std::erase(paths, path);
  if (had && paths.empty() && holding) holding(false);
}

void pendingoutputs::removeall() {
  for (const std::string& path : paths) std::remove(path.c_str());
  paths.clear();
}

void pendingoutputs::awaitstop() {
  lock.unlock();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

keptattributes attributesfor(const outputtarget& t, unsigned user) {
  keptattributes kept;
  if (user == NOOWNERS) return kept;
  const bool replaced = t.what == outputtarget::kind::regular;
  if (user != 0) {
    // Only from a file of one's own: a planted file's mode is not taken.
    if (replaced && t.owner == user) kept.mode = true, kept.modebits = t.mode;
    return kept;
  }
  // Root: the directory's owner keeps owning what goes there.
  if (replaced && t.owner == t.directoryowner) {
    kept = {true, t.mode, true, t.owner, t.group};
  } else if (t.directoryowner != 0) {
    kept.owner = true;
    kept.uid = t.directoryowner;
    kept.gid = t.directorygroup;
  }
  return kept;
}

std::string temporaryname(const std::string& path, const std::string& tag, bool shortened) {
  const std::string suffix = tag + randomsuffix();
  const std::string::size_type cut = path.find_last_of("/\\");
  const std::string::size_type start = cut == std::string::npos ? 0 : cut + 1;
  std::string name = path;
  if (shortened) {
    // No longer than the target's own name, which the file system took.
    const std::size_t base = path.size() - start;
    std::size_t keep = base > suffix.size() ? base - suffix.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80) --keep;
    name = path.substr(0, start + keep);
  }
  return name + suffix;
}

std::FILE* createtemporary(filesystem& fs, const outputtarget& target, const std::string& tag, std::string* made,
                           pendingoutputs* pending) {
  bool shortened = false;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string candidate = temporaryname(target.path, tag, shortened);
    if (pending != nullptr) pending->add(candidate);
    errno = 0;
    std::FILE* f = fs.create(candidate);
    if (f == nullptr) {
      const int error = errno;
      if (pending != nullptr) pending->drop(candidate);
      errno = error;
      if (error == ENAMETOOLONG && !shortened) {
        shortened = true;
        continue;
      }
      if (error == EEXIST) continue;
      return nullptr;
    }
    const keptattributes kept = attributesfor(target, fs.effectiveuser());
    errno = 0;
    bool given = !kept.owner || fs.setowner(f, kept.uid, kept.gid) || keepsnone(errno);
    errno = 0;
    given = given && (!kept.mode || fs.setmode(f, kept.modebits) || keepsnone(errno));
    if (!given) {
      const int error = errno;
      fs.close(f);
      fs.remove(candidate);
      if (pending != nullptr) pending->drop(candidate);
      errno = error;
      return nullptr;
    }
    *made = candidate;
    return f;
  }
  errno = EEXIST;
  return nullptr;
}

void outputfile::fail() {
  const int error = errno;
  discard();
  throw outputerror(filename, reason(error));
}

void outputfile::opentemporary() {
  // Created and claimed under the directory's commit lock, so that a
  // recovery, which holds it, never finds the file without its claim.
  const commitlocks held(*fs, {directoryof(target.path)}, pending);
  std::optional<std::lock_guard<std::recursive_mutex>> guard;
  if (pending != nullptr) guard.emplace(pending->lock);
  errno = 0;
  file = createtemporary(*fs, target, ".part-", &temp, pending);
  if (file == nullptr) {
    temp.clear();
    fail();
  }
  claim = fs->claim(file);
}

void outputfile::open(filesystem& filesys, const char* name, pendingoutputs* pendingfiles) {
  fs = &filesys;
  filename = name;
  pending = pendingfiles;
  temp.clear();
  errno = 0;
  if (!fs->examine(filename, target)) fail();
  errno = 0;
  if (target.what != outputtarget::kind::inplace) return opentemporary();
  file = fs->open(filename);
  if (file == nullptr) fail();
}

void outputfile::opennew(filesystem& filesys, const std::string& where, pendingoutputs* pendingfiles) {
  fs = &filesys;
  filename = where;
  pending = pendingfiles;
  target = {};
  target.path = where;
  opentemporary();
}

void outputfile::passon() {
  const std::size_t size = used;
  used = 0;  // after a failure nothing more goes out
  errno = 0;
  if (size != 0 && !fs->write(file, buffer.data(), size)) fail();
}

void outputfile::write(const void* data, std::size_t size) {
  passon();
  errno = 0;
  if (!fs->write(file, data, size)) fail();
}

void outputfile::finish() {
  passon();
  errno = 0;
  // A device or FIFO has nothing to put on a disk; closing flushes it.
  if (!temp.empty() && !fs->flush(file)) fail();
  std::FILE* f = file;
  file = nullptr;
  errno = 0;
  if (!fs->close(f)) fail();
}

void outputfile::close() {
  finish();
  outputfile* const one[] = {this};
  commitoutputs(*fs, one, pending);
}

void outputfile::discard() noexcept {
  used = 0;  // bytes not yet passed on go with the file
  if (file != nullptr) fs->close(file);
  file = nullptr;
  if (!temp.empty()) {
    fs->remove(temp);
    if (pending != nullptr) pending->drop(temp);
    temp.clear();
  }
  forget();
}

void outputfile::forget() {
  if (claim != NOTOKEN) fs->unclaim(claim);
  claim = NOTOKEN;
  if (!temp.empty() && pending != nullptr) pending->drop(temp);
  temp.clear();
}

}  // namespace zoomqt
