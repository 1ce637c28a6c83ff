// The viewer without a window: --png, --frames, --gif and --video of a run
// it starts (at full speed, to its end) or of a screen file named by
// --screen (--png as the screen stands, the frame-end screens once the
// writer has finished them or stopped).
#pragma once

#include "view/interrupts.h"
#include "view/viewercli.h"

namespace zoomqt {

// Makes every export asked for; answers the status to end with.
int exportwithoutwindow(const vieweroptions& o, interrupts& signals);

}  // namespace zoomqt
