// In-memory files: each an open_memstream whose bytes are kept when it is closed.
#include "memoryfiles.h"

#include <cstdlib>

namespace zoomqt {

std::FILE* memoryfilesystem::open(const char* name) {
  auto file = std::make_unique<openfile>();
  file->name = name;
  std::FILE* f = open_memstream(&file->buffer, &file->size);
  if (f != nullptr) openfiles[f] = std::move(file);
  return f;
}

bool memoryfilesystem::write(std::FILE* f, const void* data, std::size_t size) {
  return std::fwrite(data, 1, size, f) == size;
}

bool memoryfilesystem::close(std::FILE* f) {
  const auto node = openfiles.extract(f);
  const bool ok = std::fclose(f) == 0;
  const auto& file = node.mapped();
  closed[file->name].assign(file->buffer, file->buffer + file->size);
  std::free(file->buffer);
  return ok;
}

}  // namespace zoomqt
