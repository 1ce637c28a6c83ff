// Whole files written so that no one ever sees one half-written: every
// export and screenshot of the tools.
//
// The bytes go to a new temporary file beside the target, created
// exclusively under an unpredictable name without following any link; it is
// flushed to disk, closed and renamed over the target under the directory's
// commit lock, then the directory is flushed (files/outputfile.h,
// files/outputcommit.h). A file or link that another program plants at a
// temporary file's name redirects nothing: that name is unpredictable and
// taken exclusively, never through a link. The target's own name is
// followed as fopen follows it: where it is a symbolic link, the file it
// leads to is replaced. So in a directory others may write to (such as
// /tmp), a link that another user plants under the target's name redirects
// the write, exactly as it would redirect fopen, unless the kernel refuses
// to follow it there (fs.protected_symlinks = 1, which systemd sets by
// default). Only a regular file, or nothing, at the target is
// replaced that way, keeping what outputfile.h says a new file keeps; a
// device, FIFO or terminal is written in place, and "-" names standard
// output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "files/outputerror.h"
#include "files/outputfile.h"

namespace zoomqt {

// The name standard output goes by wherever one file is written.
inline constexpr const char* STANDARDOUTPUT = "-";

// Throws outputerror "path: reason"; the target is then as it was.
void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         filesystem& fs = stdiofilesystem());

// The same, the temporary file registered in pending (when not null) for
// as long as it exists: for a program that removes it when a signal ends it.
void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes, pendingoutputs* pending,
                         filesystem& fs = stdiofilesystem());

// Writes under the first free name prefix + NNN + suffix (NNN from 001 to
// 9999) and never replaces a file that exists, even one that another program
// creates meanwhile; answers the name. Throws outputerror.
std::string writeunderfreshname(const std::string& prefix, const std::string& suffix,
                                const std::vector<std::uint8_t>& bytes, filesystem& fs = stdiofilesystem());

}  // namespace zoomqt
