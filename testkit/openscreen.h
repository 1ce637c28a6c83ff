// A screen set up as the program sets it up: driver, palette and bar.
#pragma once

#include "app/setupscreen.h"

namespace zoomqt::testkit {

inline graphics openscreen() {
  graphics g;
  setupscreen(g);
  return g;
}

}  // namespace zoomqt::testkit
