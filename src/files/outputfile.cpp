// Checked output files over the filesystem seam, and their commit.
#include "files/outputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace zoomqt {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// File systems without hard links cannot keep the earlier file under a
// second name: such a file is replaced without a way back.
bool cannotlink(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

void pendingoutputs::add(const std::string& path) {
  const std::lock_guard guard(lock);
  paths.push_back(path);
}

void pendingoutputs::drop(const std::string& path) {
  const std::lock_guard guard(lock);
  std::erase(paths, path);
}

void pendingoutputs::removeall() {
  for (const std::string& path : paths) std::remove(path.c_str());
  paths.clear();
}

void outputfile::fail() {
  const int error = errno;
  discard();
  throw outputerror(filename, reason(error));
}

void outputfile::open(filesystem& filesys, const char* name, pendingoutputs* pendingfiles) {
  fs = &filesys;
  filename = name;
  pending = pendingfiles;
  temp.clear();
  errno = 0;
  if (!fs->examine(filename, target)) fail();
  errno = 0;
  if (target.what == outputtarget::kind::inplace) {
    file = fs->open(filename);
  } else {
    // Locked from the file's creation to its registration: a signal in
    // between would miss it.
    std::optional<std::lock_guard<std::recursive_mutex>> guard;
    if (pending != nullptr) guard.emplace(pending->lock);
    file = fs->create(target, &temp);
    if (file != nullptr && pending != nullptr) pending->add(temp);
  }
  if (file == nullptr) {
    temp.clear();
    fail();
  }
}

void outputfile::opennew(filesystem& filesys, const std::string& where) {
  fs = &filesys;
  filename = where;
  pending = nullptr;
  target = {outputtarget::kind::absent, where, 0};
  errno = 0;
  file = fs->create(target, &temp);
  if (file == nullptr) {
    temp.clear();
    fail();
  }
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
  if (temp.empty()) return;
  fs->remove(temp);
  if (pending != nullptr) pending->drop(temp);
  temp.clear();
}

// One commit: the files' steps in order, and the way back from any of them.
class commitsequence {
 public:
  commitsequence(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending)
      : fs(fs), pending(pending) {
    for (outputfile* f : files)
      if (!f->temp.empty()) steps.push_back({f, {}, false});
    for (const step& s : steps) {
      const std::string dir = directoryof(s.file->target.path);
      const bool seen = std::any_of(directories.begin(), directories.end(),
                                    [&](const step* t) { return directoryof(t->file->target.path) == dir; });
      if (!seen) directories.push_back(&s);
    }
  }

  // Each earlier regular file under a second name, so that it can be put back.
  void keepearlier() {
    for (step& s : steps) {
      if (s.file->target.what != outputtarget::kind::regular) continue;
      errno = 0;
      if (fs.keep(s.file->target.path, &s.kept)) {
        if (pending != nullptr) pending->add(s.kept);
      } else if (!cannotlink(errno)) {
        fail(s);
      }
    }
  }

  void renameall() {
    for (step& s : steps) {
      errno = 0;
      if (!fs.rename(s.file->temp, s.file->target.path)) fail(s);
      s.renamed = true;
    }
  }

  void syncdirectories() {
    for (const step* s : directories) {
      errno = 0;
      if (!fs.syncdirectory(s->file->target.path)) fail(*s);
    }
  }

  // Every new file in place: the second names go.
  void finish() {
    for (step& s : steps) {
      if (!s.kept.empty()) fs.remove(s.kept);
      forget(s);
    }
  }

 private:
  struct step {
    outputfile* file;
    std::string kept;  // the earlier file under its second name
    bool renamed = false;
  };

  [[noreturn]] void fail(const step& at) {
    const int error = errno;
    rollback();
    throw outputerror(at.file->filename, reason(error));
  }

  void rollback() {
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
      if (!s->renamed) continue;
      const outputtarget& t = s->file->target;
      if (!s->kept.empty() && fs.rename(s->kept, t.path)) s->kept.clear();
      else if (t.what == outputtarget::kind::absent) fs.remove(t.path);
    }
    for (step& s : steps) {
      // An earlier file that could not be put back stays under its second name.
      if (!s.renamed) {
        if (!s.kept.empty()) fs.remove(s.kept);
        fs.remove(s.file->temp);
      }
      forget(s);
    }
    for (const step* s : directories) fs.syncdirectory(s->file->target.path);
  }

  void forget(step& s) {
    if (pending != nullptr) pending->drop(s.kept), pending->drop(s.file->temp);
    s.file->temp.clear();
  }

  filesystem& fs;
  pendingoutputs* pending;
  std::vector<step> steps;
  std::vector<const step*> directories;  // the first step in each directory touched
};

void commitoutputs(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending) {
  std::optional<std::unique_lock<std::recursive_mutex>> guard;
  if (pending != nullptr) guard.emplace(pending->lock);
  commitsequence commit(fs, files, pending);
  commit.keepearlier();
  commit.renameall();
  commit.syncdirectories();
  commit.finish();
}

}  // namespace zoomqt
