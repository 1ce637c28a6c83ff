// The last thing every tool does: its standard output flushed, checked and
// closed, so that output that never arrived (a full disk, a closed pipe) is
// not reported as success.
#pragma once

namespace zoomqt {

// Flushes standard output; on failure says so in one line on standard error,
// prefixed with tool, and answers false. For output a tool must know arrived
// before it goes on.
bool flushstandardoutput(const char* tool);

// Answers status when standard output was written and closed without error
// (or was closed from the start and nothing was written to it); otherwise
// says so in one line on standard error, prefixed with tool, and answers
// failstatus. A status that is already failstatus stays, unsaid again: the
// tool has told its failure to write (which may have been this one).
int finishstandardoutput(const char* tool, int status, int failstatus);

// The project's version, as every tool's --version prints it.
const char* zoomqtversion();

}  // namespace zoomqt
