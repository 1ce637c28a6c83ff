// Nothing of the tests or the benchmarks in what ships: the programs as
// cmake --install puts them into a fresh prefix, and the libraries they are
// built from, define no symbol that the test kit or a benchmark defines,
// nothing of the test kit's, GoogleTest's or Google Benchmark's namespaces,
// and none of the names below, which serve tests and benchmarks alone. The
// symbols are read with nm; what nm cannot see (a data member, a function
// that was inlined everywhere) the check cannot see either.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

// Entry points and counters for the kernels' tests and the benchmarks, the
// coder's leaf lengths for its test, the run's per-frame hook for tests:
// their place is the test kit or the benchmarks, never the library.
const char* const TESTONLYNAMES[] = {
    "exactsteps",     "exactstepsavx2",    "plainorbitsavx2", "leafcodelength", "joinednanoseconds",
    "afterframe",     "buffered",          "extensions",      "latepixels",
};

// A name of the system's own namespace, at any depth, as nm -C prints it.
std::regex testonlyname(const std::string& name) {
  return std::regex("^zoomqt::(.*::)?" + name + "(\\(| |\\[|$)");
}

// The namespaces of the test kit and of the test and benchmark libraries,
// anywhere in a symbol (a template made for one of their types counts).
const std::regex TESTNAMESPACES("(^|[^A-Za-z0-9_])(testkit|testing|benchmark)::");

struct symbol {
  char type;         // as nm gives it: upper case global, lower case local
  std::string name;  // demangled
};

// Every symbol that file defines; false when nm cannot read it.
bool definedsymbols(const std::string& file, const std::string& scratch, std::vector<symbol>& symbols) {
  testkit::programsetup setup;
  setup.output = scratch + "/nm.txt";
  setup.errors = scratch + "/nm.err";
  if (testkit::runprogram("nm", {"--defined-only", "-C", file}, scratch, setup) != 0) return false;
  std::ifstream in(setup.output);
  for (std::string line; std::getline(in, line);) {
    // "ADDRESS TYPE NAME"; an archive adds its members' names and blank lines.
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space == 0 || line.size() < space + 4 || line[space + 2] != ' ') continue;
    if (line.find_first_not_of("0123456789abcdef") != space) continue;
    symbols.push_back({line[space + 1], line.substr(space + 3)});
  }
  return true;
}

// The paths listed one to a line in the file CMake wrote at generation.
std::vector<std::string> listed(const std::string& listfile) {
  std::vector<std::string> paths;
  std::ifstream in(listfile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

bool strongglobal(char type) { return type == 'T' || type == 'D' || type == 'B' || type == 'R'; }

TEST(ShippedCode, HoldsNothingOfTheTestsOrTheBenchmarks) {
  testkit::tempdir prefix, scratch;
  if (testkit::runprogram("nm", {"--version"}, scratch.str(), testkit::outputsapart("v", "e")) != 0)
    GTEST_SKIP() << "skipped: no nm to read the symbols with";
  ASSERT_EQ(testkit::runprogram(ZOOMQT_CMAKE, {"--install", ZOOMQT_BUILD_DIR, "--prefix", prefix.str()},
                                scratch.str(), testkit::outputsapart("install.txt", "install.txt")),
            0)
      << testkit::readtext(scratch / "install.txt");

  // What the test kit and the benchmarks' own code define for others to use.
  std::set<std::string> testcode;
  const std::vector<std::string> testfiles = listed(ZOOMQT_TEST_CODE);
  ASSERT_FALSE(testfiles.empty());
  for (const std::string& file : testfiles) {
    std::vector<symbol> symbols;
    ASSERT_TRUE(definedsymbols(file, scratch.str(), symbols)) << "nm cannot read " << file;
    for (const symbol& s : symbols)
      if (strongglobal(s.type) && s.name != "main") testcode.insert(s.name);
  }
  ASSERT_FALSE(testcode.empty()) << "the test kit defines something";

  std::vector<std::string> shipped = listed(ZOOMQT_SHIPPED_LIBRARIES);
  for (const auto& entry : std::filesystem::directory_iterator(prefix / "bin")) shipped.push_back(entry.path());
  ASSERT_GE(shipped.size(), 6u) << "the library and the five installed programs";
  std::vector<std::regex> names;
  for (const char* name : TESTONLYNAMES) names.push_back(testonlyname(name));

  std::map<std::string, std::vector<std::string>> found;  // by file
  for (const std::string& file : shipped) {
    std::vector<symbol> symbols;
    ASSERT_TRUE(definedsymbols(file, scratch.str(), symbols)) << "nm cannot read " << file;
    EXPECT_FALSE(symbols.empty()) << file;
    for (const symbol& s : symbols) {
      bool test = testcode.count(s.name) != 0 || std::regex_search(s.name, TESTNAMESPACES);
      for (const std::regex& name : names) test = test || std::regex_search(s.name, name);
      if (test) found[file].push_back(s.name);
    }
  }
  for (const auto& [file, symbols] : found) {
    std::ostringstream list;
    for (const std::string& s : symbols) list << "\n  " << s;
    ADD_FAILURE() << file << " holds test or benchmark code:" << list.str();
  }
}

}  // namespace
}  // namespace zoomqt
