// The file system in memory: each open file a memory stream, the directory
// a map of names to bytes, and the one failure asked for, answered with EIO.
#include "testkit/memoryfilesystem.h"

#include <cerrno>
#include <cstdlib>

namespace zoomqt::testkit {

memoryfilesystem::~memoryfilesystem() {
  for (auto& [f, file] : files) {
    std::fclose(f);
    std::free(file->buffer);
  }
}

bool memoryfilesystem::failing(const std::string& name, failpoint::call what, long index) {
  const bool fails = failure && failure->file == name && failure->what == what &&
                     (what != failpoint::call::write || failure->index == index);
  if (fails) failure.reset();
  return fails;
}

memoryfilesystem::openfile* memoryfilesystem::find(std::FILE* f) {
  const auto it = files.find(f);
  if (it == files.end()) {
    ++strayCalls;
    return nullptr;
  }
  return it->second.get();
}

bool memoryfilesystem::examine(const std::string& name, outputtarget& target) {
  if (directories.count(name) != 0) return errno = EISDIR, false;
  target = {disk.count(name) != 0 ? outputtarget::kind::regular : outputtarget::kind::absent, name, 0644};
  return true;
}

std::FILE* memoryfilesystem::start(const std::string& name, const std::string& path) {
  openorder.push_back(name);
  writes[name] = 0;
  written[name] = 0;
  if (failing(name, failpoint::call::open)) {
    errno = EIO;
    return nullptr;
  }
  auto file = std::make_unique<openfile>();
  file->name = name;
  file->path = path;
  std::FILE* f = open_memstream(&file->buffer, &file->size);
  files.emplace(f, std::move(file));
  disk[path].clear();
  return f;
}

std::FILE* memoryfilesystem::create(const outputtarget& target, std::string* temporary) {
  *temporary = target.path + ".part-" + std::to_string(++serial);
  return start(target.path, *temporary);
}

std::FILE* memoryfilesystem::open(const std::string& name) { return start(name, name); }

bool memoryfilesystem::write(std::FILE* f, const void* data, std::size_t size) {
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  const long index = writes[file->name]++;
  if (failing(file->name, failpoint::call::write, index)) return errno = EIO, false;
  written[file->name] += size;
  return std::fwrite(data, 1, size, f) == size;
}

bool memoryfilesystem::flush(std::FILE* f) {
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  if (failing(file->name, failpoint::call::flush)) return errno = EIO, false;
  return std::fflush(f) == 0;
}

bool memoryfilesystem::close(std::FILE* f) {
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  closeorder.push_back(file->name);
  std::fclose(f);
  const bool fails = failing(file->name, failpoint::call::close);
  if (disk.count(file->path) != 0) disk[file->path].assign(file->buffer, file->buffer + file->size);
  std::free(file->buffer);
  files.erase(f);  // file is gone from here on
  if (fails) errno = EIO;
  return !fails;
}

bool memoryfilesystem::rename(const std::string& from, const std::string& to) {
  if (failing(to, failpoint::call::rename)) return errno = EIO, false;
  const auto it = disk.find(from);
  if (it == disk.end()) return errno = ENOENT, false;
  std::vector<unsigned char> bytes = std::move(it->second);
  disk.erase(it);
  disk[to] = std::move(bytes);
  return true;
}

bool memoryfilesystem::keep(const std::string& path, std::string* kept) {
  if (failing(path, failpoint::call::keep)) return errno = EIO, false;
  const auto it = disk.find(path);
  if (it == disk.end()) return errno = ENOENT, false;
  *kept = path + ".old-" + std::to_string(++serial);
  disk[*kept] = it->second;
  return true;
}

bool memoryfilesystem::placenew(const std::string& from, const std::string& to) {
  if (disk.count(to) != 0) return errno = EEXIST, false;
  return rename(from, to);
}

bool memoryfilesystem::remove(const std::string& path) { return disk.erase(path) != 0 ? true : (errno = ENOENT, false); }

bool memoryfilesystem::syncdirectory(const std::string& path) {
  return failing(path, failpoint::call::syncdirectory) ? (errno = EIO, false) : true;
}

std::vector<unsigned char> memoryfilesystem::contents(const std::string& name) const {
  const auto it = disk.find(name);
  return it == disk.end() ? std::vector<unsigned char>{} : it->second;
}

std::vector<std::string> memoryfilesystem::names() const {
  std::vector<std::string> all;
  for (const auto& entry : disk) all.push_back(entry.first);
  return all;
}

long memoryfilesystem::writecount(const std::string& name) const {
  const auto it = writes.find(name);
  return it == writes.end() ? 0 : it->second;
}

std::size_t memoryfilesystem::writtenbytes(const std::string& name) const {
  const auto it = written.find(name);
  return it == written.end() ? 0 : it->second;
}

}  // namespace zoomqt::testkit
