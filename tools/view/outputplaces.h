// Where zoomqt-view's outputs go, checked before it starts a run or waits
// for a screen file: the directory its run writes zoomqt's files into, and
// every name given to --png, --frames, --gif and --video (common/outputpaths.h
// has the rules).
#pragma once

#include <optional>
#include <string>

#include "view/viewerpaths.h"
#include "view/viewercli.h"

namespace zoomqt {

// The first place that cannot take its output, as the line that says so
// (without the program's name), or none. here names the current directory,
// where a run of the viewer's own writes.
std::optional<std::string> outputplaceproblem(const vieweroptions& o, const std::string& here,
                                              const pathfacts& facts = systempaths());

}  // namespace zoomqt
