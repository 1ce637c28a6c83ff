// Where zoomqt-view works and where its outputs go, settled before it
// starts a run or waits for a screen file: DIR of -C entered, the directory
// its run writes zoomqt's files into (the current one by then) checked, and
// every name given to --png, --frames, --gif and --video checked by the
// rules that every tool's outputs follow (common/outputpaths.h).
#pragma once

#include <optional>
#include <string>

#include "common/outputpaths.h"
#include "view/viewercli.h"

namespace zoomqt {

// Enters DIR of -C, when it was given, as tar, make and git do; answers the
// line that says why it cannot ("-C runs: No such file or directory").
std::optional<std::string> enterdirectory(const vieweroptions& o);

// The first place that cannot take its output, as the line that says so
// (without the program's name), or none. here names the current directory,
// where a run of the viewer's own writes.
std::optional<std::string> outputplaceproblem(const vieweroptions& o, const std::string& here,
                                              const pathfacts& facts = systempaths());

}  // namespace zoomqt
