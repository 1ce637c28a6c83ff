// Output paths checked before any work starts, by one rule in every tool:
// the directory a file goes into must exist (a missing one is refused with
// the hint to create it, never made on the way), and what stands at the
// name must be able to take the file. A directory that a tool fills (its
// frames) may be missing itself and is then made, as mkdir makes one: only
// its parent must exist.
//
// Each check answers nothing when the path will do, or the one line's
// reason, said after the option that named it:
//   "--gif /no/such/a.gif: no directory /no/such (create it first)"
#pragma once

#include <optional>
#include <string>

namespace zoomqt {

// A file to be written (or replaced). "-" (standard output) always does.
std::optional<std::string> checkoutputfile(const std::string& path);

// A directory to be filled with files: there and writable, or missing with
// its parent there and writable.
std::optional<std::string> checkoutputdirectory(const std::string& path);

// Makes the directory checked by checkoutputdirectory when it is missing;
// answers the reason when it cannot.
std::optional<std::string> makeoutputdirectory(const std::string& path);

// The same line every tool says for a refused output: "OPTION PATH: why".
inline std::string outputrefusal(const std::string& option, const std::string& path, const std::string& why) {
  return option + " " + path + ": " + why;
}

}  // namespace zoomqt
