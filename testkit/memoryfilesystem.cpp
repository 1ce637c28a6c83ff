#include "memoryfilesystem.h"

#include <cerrno>
#include <cstdlib>

namespace zoomqt::testkit {

memoryfilesystem::~memoryfilesystem() {
  for (auto& [f, file] : files) {
    std::fclose(f);
    std::free(file->buffer);
  }
}

bool memoryfilesystem::failing(const std::string& name, failpoint::call what, long index) const {
  return failure && failure->file == name && failure->what == what &&
         (what != failpoint::call::write || failure->index == index);
}

memoryfilesystem::openfile* memoryfilesystem::find(std::FILE* f) {
  const auto it = files.find(f);
  if (it == files.end()) {
    ++strayCalls;
    return nullptr;
  }
  return it->second.get();
}

std::FILE* memoryfilesystem::open(const char* name) {
  openorder.push_back(name);
  writes[name] = 0;
  if (failing(name, failpoint::call::open, 0)) {
    errno = EIO;
    return nullptr;
  }
  auto file = std::make_unique<openfile>();
  file->name = name;
  std::FILE* f = open_memstream(&file->buffer, &file->size);
  files.emplace(f, std::move(file));
  return f;
}

bool memoryfilesystem::write(std::FILE* f, const void* data, std::size_t size) {
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  const long index = writes[file->name]++;
  if (failing(file->name, failpoint::call::write, index)) return errno = EIO, false;
  return std::fwrite(data, 1, size, f) == size;
}

bool memoryfilesystem::close(std::FILE* f) {
  openfile* file = find(f);
  if (file == nullptr) return errno = EBADF, false;
  closeorder.push_back(file->name);
  std::fclose(f);
  const bool fails = failing(file->name, failpoint::call::close, 0);
  if (!fails) closed[file->name].assign(file->buffer, file->buffer + file->size);
  std::free(file->buffer);
  files.erase(f);  // file is gone from here on
  if (fails) errno = EIO;
  return !fails;
}

std::vector<unsigned char> memoryfilesystem::contents(const std::string& name) const {
  const auto it = closed.find(name);
  return it == closed.end() ? std::vector<unsigned char>{} : it->second;
}

long memoryfilesystem::writecount(const std::string& name) const {
  const auto it = writes.find(name);
  return it == writes.end() ? 0 : it->second;
}

}  // namespace zoomqt::testkit
