// A file system whose files go nowhere: every name is the null device,
// written in place, and every call succeeds. For runs whose three files
// nobody keeps: the decoder's run of the model for the zoom's figures, and
// the benchmarks.
#pragma once

#include "files/filesystem.h"

namespace zoomqt {

filesystem& nowherefilesystem();

}  // namespace zoomqt
