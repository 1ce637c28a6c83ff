// The publication rule.
#include "screenfile/screenpublisher.h"

#include <utility>

#include "runcounts.h"

namespace zoomqt {

screenpublisher::screenpublisher(std::chrono::microseconds i, timesource n) : interval(i), now(std::move(n)) {}

std::uint32_t screenpublisher::request() {
  const std::uint32_t word = asked();
  // A pacer asks after each point and again while it waits there: the
  // screen a watcher sees while the run stands still is this point's.
  if (unpublished && (word == PACEPAUSE || due())) publishlive();
  return word == PACEPAUSE || word == PACEFULLSPEED ? word : PACERUN;
}

void screenpublisher::publishlive() {
  putlive();
  lastpublished = now();
  palettechanged = false;
  unpublished = false;
}

void screenpublisher::progress(progresspoint where) {
  unpublished = true;
  if (where == progresspoint::frameend) {
    if (frames < FRAMECOUNT) putframe(frames++);
    publishlive();
  } else if (palettechanged || due()) {
    publishlive();
  }
}

}  // namespace zoomqt
