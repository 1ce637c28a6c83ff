// The writer's process, asked of the system.
#include "view/writerwatch.h"

namespace zoomqt {

std::optional<int> processwatch::ended() { return run ? run->poll() : std::nullopt; }

bool processwatch::present(const screenreader& reader, const screensnapshot&) { return reader.writerpresent(); }

bool writeralive(const screensnapshot& s, const screenreader& reader, writerwatch& writer) {
  return s.state != SCREENENDED && writer.present(reader, s);
}

}  // namespace zoomqt
