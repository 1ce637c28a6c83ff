// Whole-file writes over the output files' commit.
#include "files/atomicwrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/outputcommit.h"
#include "files/outputfile.h"

namespace zoomqt {

namespace {

void writestandardoutput(const std::vector<std::uint8_t>& bytes) {
  // Cleared first, so that a failure that sets no errno is reported as "write error" and not with
  // the reason of some earlier call.
  errno = 0;
  // fwrite may only fill stdio's buffer, so a full disk or a broken pipe may show up only at the
  // fflush. Empty bytes pass, as 0 equals 0.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  if (!written) throw outputerror("standard output", errno != 0 ? std::strerror(errno) : "write error");
}

void writeone(const std::string& path, const std::vector<std::uint8_t>& bytes, pendingoutputs* pending,
              filesystem& fs) {
  // Standard output bypasses fs and pending: no temporary file is made for it.
  if (path == STANDARDOUTPUT) return writestandardoutput(bytes);
  outputfile file;
  file.open(fs, path.c_str(), pending);
  file.write(bytes.data(), bytes.size());
  file.close();
}

}  // namespace

void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes, filesystem& fs) {
  writeone(path, bytes, nullptr, fs);
}

void writefileatomically(const std::string& path, const std::vector<std::uint8_t>& bytes, pendingoutputs* pending,
                         filesystem& fs) {
  writeone(path, bytes, pending, fs);
}

std::string writeunderfreshname(const std::string& prefix, const std::string& suffix,
                                const std::vector<std::uint8_t>& bytes, filesystem& fs) {
  const std::string where = prefix + "NNN" + suffix;
  std::string written;
  outputfile file;
  // The bytes are written once, before any number is tried; the loop below only looks for a name
  // to move them to.
  file.opennew(fs, where);
  file.write(bytes.data(), bytes.size());
  file.finish();
  for (int n = 1; n <= 9999 && written.empty(); ++n) {
    std::string number = std::to_string(n);
    // Pads to three digits: 7 gives "007", 1000 stays as it is. The size test keeps the unsigned
    // subtraction from wrapping.
    number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
    const std::string name = prefix + number + suffix;
    // An EEXIST left from the previous number must not pass for this one's result.
    errno = 0;
    if (fs.placenew(file.temporary(), name)) {
      written = name;
      // The file is there under its name whether or not this lasts a crash.
      fs.syncdirectory(name);
    } else if (errno != EEXIST) {
      throw outputerror(name, std::strerror(errno));
    }
  }
  if (written.empty()) throw outputerror(where, "no free name left");
  // The temporary file now has its name: nothing is left to remove.
  file.forget();
  return written;
}

}  // namespace zoomqt
