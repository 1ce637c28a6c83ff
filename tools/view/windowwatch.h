// The viewer with its window (SDL2 builds): a run of its own at its pace,
// or a screen file named by --screen, watched until the window closes.
#pragma once

#include "view/interrupts.h"
#include "view/viewercli.h"

namespace zoomqt {

// Answers the status to end with.
int watchinwindow(const vieweroptions& o, interrupts& signals);

}  // namespace zoomqt
