// The writer's process, asked of the system.
#include "view/writerwatch.h"

#include <signal.h>

#include <cerrno>

namespace zoomqt {

std::optional<int> processwatch::ended() { return run ? run->poll() : std::nullopt; }

bool processwatch::alive(std::int32_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

bool writeralive(const screensnapshot& s, writerwatch& writer) {
  return s.state != SCREENENDED && s.writerpid > 0 && writer.alive(s.writerpid);
}

}  // namespace zoomqt
