// What a watcher knows of the program that writes its screen file, beyond
// the file itself: whether the viewer's own run has ended, and whether a
// writer that has not said it ended still runs. The viewer asks the system
// (processwatch); a test gives its own answers.
#pragma once

#include <cstdint>
#include <optional>

#include "screenfile/screenreader.h"
#include "view/watchedrun.h"

namespace zoomqt {

class writerwatch {
 public:
  virtual ~writerwatch() = default;
  // The wait status of the viewer's own run once it has ended; never for a
  // screen file of someone else's.
  virtual std::optional<int> ended() = 0;
  // Whether the process with this id still runs.
  virtual bool alive(std::int32_t pid) = 0;
};

// The system's processes, and the viewer's own run when it has one.
class processwatch final : public writerwatch {
 public:
  explicit processwatch(watchedrun* run = nullptr) : run(run) {}
  std::optional<int> ended() override;
  bool alive(std::int32_t pid) override;

 private:
  watchedrun* run;
};

// True while the writer of a screen still runs; a writer that ended without
// saying so (killed) counts as gone.
bool writeralive(const screensnapshot& s, writerwatch& writer);

}  // namespace zoomqt
