// Whole files written so that no one ever sees one half-written, and no
// planted name can redirect them: every export and screenshot of the tools.
//
// The bytes go to a new temporary file beside the target, created
// exclusively under an unpredictable name without following any link; it is
// flushed to disk, closed and renamed over the target, then the directory is
// flushed (outputfile.h). Only a regular file, or nothing, at the target is
// replaced that way, keeping the replaced file's permission bits; a device,
// FIFO or terminal is written in place, and "-" names standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "files/outputerror.h"

namespace zoomqt {

// The name standard output goes by wherever one file is written.
inline constexpr const char* STANDARDOUTPUT = "-";

// Throws outputerror "path: reason"; the target is then as it was.
void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         filesystem& fs = stdiofilesystem());

// Writes under the first free name prefix + NNN + suffix (NNN from 001 to
// 9999) and never replaces a file that exists, even one that another program
// creates meanwhile; answers the name. Throws outputerror.
std::string writeunderfreshname(const std::string& prefix, const std::string& suffix,
                                const std::vector<std::uint8_t>& bytes, filesystem& fs = stdiofilesystem());

}  // namespace zoomqt
