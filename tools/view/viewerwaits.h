// The viewer's waits, with interrupts taken at each: for a screen file to
// appear, and for the run it started to end. And its place behind the
// writer on a busy machine.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "screenfile/screenreader.h"
#include "view/interrupts.h"
#include "view/watchedrun.h"

namespace zoomqt {

// How often a wait looks again.
inline constexpr auto POLLTIME = std::chrono::milliseconds(50);

// Watching must not slow the writer: the viewer runs at a lower priority
// than the program it watches, so on a busy machine the writer goes first.
// Called after the viewer's own run has started, which keeps the normal
// priority.
void yieldtowriter();

// Waits, without a window, for a screen file to appear and opens it.
// Answers the status to end with, or none once it is open.
std::optional<int> openwhenthere(screenreader& reader, const std::string& path, interrupts& signals);

// Waits for the run the viewer started: its wait status, or none when an
// interrupt came first (passed on to the run, which was then waited for).
std::optional<int> waitforrun(watchedrun& run, interrupts& signals);

}  // namespace zoomqt
