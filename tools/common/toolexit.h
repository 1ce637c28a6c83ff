// The last thing every tool does: its standard output flushed, checked and
// closed, so that output that never arrived (a full disk, a closed pipe) is
// not reported as success.
#pragma once

namespace zoomqt {

// Answers status when standard output was written and closed without error;
// otherwise says so in one line on standard error, prefixed with tool, and
// answers failstatus.
int finishstandardoutput(const char* tool, int status, int failstatus);

// The project's version, as every tool's --version prints it.
const char* zoomqtversion();

}  // namespace zoomqt
