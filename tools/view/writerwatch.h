// What a watcher knows of the program that writes its screen file, beyond
// the file itself: whether the viewer's own run has ended, and whether a
// writer that has not said it ended is still there. The viewer asks the
// system (processwatch: the writer's lock on the file); a test gives its own
// answers.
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
  // Whether the writer of the file reader has open, whose screen s is, is
  // still there.
  virtual bool present(const screenreader& reader, const screensnapshot& s) = 0;
};

// The system's processes, and the viewer's own run when it has one.
class processwatch final : public writerwatch {
 public:
  explicit processwatch(watchedrun* run = nullptr) : run(run) {}
  std::optional<int> ended() override;
  bool present(const screenreader& reader, const screensnapshot& s) override;

 private:
  watchedrun* run;
};

// True while the writer of a screen is still there; a writer that ended
// without saying so (killed) counts as gone.
bool writeralive(const screensnapshot& s, const screenreader& reader, writerwatch& writer);

}  // namespace zoomqt
